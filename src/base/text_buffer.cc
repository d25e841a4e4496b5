/*
 * A sized buffer is allocated once, one byte over its size, so shrinking only moves the size and
 * the closing zero.
 */
#include "base/text_buffer.h"

#include <cstring>

namespace lexicomp {

TextBuffer::TextBuffer(size_t size)
    : bytes_(std::make_unique_for_overwrite<char[]>(size + 1)), size_(size) {
  bytes_[size] = '\0';
}

TextBuffer::TextBuffer(std::string_view text) : TextBuffer(text.size()) {
  if (!text.empty()) std::memcpy(bytes_.get(), text.data(), text.size());
}

void TextBuffer::shrink(size_t size) {
  if (size >= size_) return;
  size_ = size;
  bytes_[size] = '\0';
}

}  // namespace lexicomp
