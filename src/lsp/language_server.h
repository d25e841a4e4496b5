#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/documents.h"
#include "lsp/file_check.h"
#include "lsp/framing.h"

namespace lexicomp {

// The server's side of the protocol, one message at a time: what it says back goes to `out`
// as message bodies, in order. It reads the master file from disk when the editor does not
// have it open, and writes nothing.
class LanguageServer {
 public:
  // `root`: the directory that holds lang/, until the client names a workspace.
  explicit LanguageServer(std::string root);

  // The frame's body is used up.
  void handle(Frame& frame, std::vector<std::string>& out);
  // Check every document whose diagnostics are out of date (the master's changes included)
  // and publish them.
  void publish_pending(std::vector<std::string>& out);
  bool exited() const { return exited_; }
  // As the protocol says: 0 after a shutdown request, else 1.
  int exit_status() const { return shutdown_ ? 0 : 1; }

 private:
  void dispatch(nlohmann::json& message, std::vector<std::string>& out);
  nlohmann::json request(const std::string& method, const nlohmann::json& params);
  void notification(const std::string& method, nlohmann::json& params,
                    std::vector<std::string>& out);
  void initialize(const nlohmann::json& params);
  Document* find(const nlohmann::json& params);
  // Take the directory above the lang/ of `path` as the root when the root has no master.
  void adopt_root_of(const std::string& path);
  // Read the master again when its text changed: in the editor, or on disk while closed.
  void refresh_master();
  std::string master_path() const { return root_ + "/" + MASTER_FILE; }

  std::string root_;
  Documents documents_;
  CheckedMaster master_;
  bool master_loaded_ = false;
  bool master_from_editor_ = false;
  std::string editor_master_;  // the editor's text that the master was read from
  bool master_missing_ = false;
  // What the master on disk was when read: size, time of change and inode.
  off_t disk_size_ = -1;
  long long disk_time_ = -1;
  ino_t disk_inode_ = 0;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
};

}  // namespace lexicomp
