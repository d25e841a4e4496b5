-- Neovim's own LSP client against lexicomp --lsp, headless. Every check writes one line to
-- $RESULT ("ok ..." or "FAIL ..."), and "done" when all ran.
local lexicomp = os.getenv("LEXICOMP")
local dir = os.getenv("WORKDIR")
local result_path = os.getenv("RESULT")
local lines = {}

local function say(line) table.insert(lines, line) end
local function finish()
  say("done")
  vim.fn.writefile(lines, result_path)
  vim.cmd("qa!")
end
local function check(what, good, detail)
  say((good and "ok " or "FAIL ") .. what .. (good and "" or (": " .. vim.inspect(detail))))
end

vim.cmd("cd " .. vim.fn.fnameescape(dir))
-- Language files are in the game's 8-bit set: Latin-1 for the editor.
vim.o.fileencodings = "latin1"
vim.o.swapfile = false

local client_id = vim.lsp.start_client({ name = "lexicomp", cmd = { lexicomp, "--lsp" }, root_dir = dir })
vim.cmd("edit lang/de.txt")
local de = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(de, client_id)

-- Diagnostics as {line, severity, message}, sorted by line, then message.
local function in_line_order(out)
  table.sort(out, function(a, b)
    if a[1] ~= b[1] then return a[1] < b[1] end
    return a[3] < b[3]
  end)
  return out
end

-- Line (from 0), severity and message of what the client holds, in line order.
local function held(buf)
  local out = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    table.insert(out, { d.lnum, d.severity, d.message })
  end
  return in_line_order(out)
end

-- What --check --keep-going --diagnostics=json says of `file` in directory `where`, shown the
-- same way (line 0, about the whole file, on the first line).
local function cli(where, file)
  local output = vim.fn.system({ "sh", "-c", "cd '" .. where .. "' && '" .. lexicomp ..
    "' --check --keep-going --diagnostics=json " .. file .. " 2>&1 >/dev/null" })
  local out = {}
  for _, line in ipairs(vim.split(output, "\n", { trimempty = true })) do
    local d = vim.fn.json_decode(line)
    if d.file == file then
      table.insert(out, { math.max(d.line - 1, 0), d.level == "warning" and 2 or 1, d.message })
    end
  end
  return in_line_order(out)
end

local function wait_for_change(buf, before)
  return vim.wait(10000, function()
    local now = held(buf)
    return #now > 0 and not vim.deep_equal(now, before)
  end, 20)
end

-- A copy of the workspace with the buffers' texts as the translator would save them.
local function saved_copy(name)
  local copy = dir .. "/../" .. name
  vim.fn.mkdir(copy .. "/lang", "p")
  vim.fn.mkdir(copy .. "/table", "p")
  vim.fn.system({ "cp", dir .. "/lang/english.txt", copy .. "/lang/english.txt" })
  for _, b in ipairs(vim.api.nvim_list_bufs()) do
    if vim.api.nvim_buf_is_loaded(b) then
      local file = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(b), ":.")
      vim.api.nvim_buf_call(b, function() vim.cmd("silent write! " .. copy .. "/" .. file) end)
    end
  end
  return copy
end

-- 1. The diagnostics of the file as it was opened.
check("first diagnostics arrive", wait_for_change(de, {}), "none")
local expected = cli(dir, "lang/de.txt")
check("first diagnostics are those of --check --keep-going", vim.deep_equal(held(de), expected),
  { held = held(de), cli = expected })
check("the fixture has several faults", #expected >= 4, expected)

-- 2. Hover, definition and completion at a table of positions. Line 6 is
-- "STR_GREETING        :Grüß {STRING}! {FOO}": its '{' is UTF-16 column 26 but byte 28.
local uri = vim.uri_from_bufnr(de)
local function ask(method, line, character)
  local replies = vim.lsp.buf_request_sync(de, method,
    { textDocument = { uri = uri }, position = { line = line, character = character } }, 5000)
  local reply = replies and replies[client_id]
  if reply == nil then return "no reply" end
  if reply.err then return "error " .. vim.inspect(reply.err) end
  return reply.result
end
local function hover_text(line, character)
  local r = ask("textDocument/hover", line, character)
  if type(r) ~= "table" then return r end
  return r.contents.value
end
local function starts(text, prefix) return type(text) == "string" and text:sub(1, #prefix) == prefix end
local function has(text, part) return type(text) == "string" and text:find(part, 1, true) ~= nil end

local hovers = {
  { "a name", 4, 3, "STR_COST, lang/english.txt line 8:\n{BLACK}Cost: {CURRENCY}" },
  { "a name with its comment", 2, 0, "STR_TOWN, lang/english.txt line 6:\n{TOWN}\n\nThe name of a town.\nShown on the map." },
  { "a case line's name", 5, 10, "STR_COST, lang/english.txt line 8:" },
  { "a command after non-ASCII characters", 6, 26, "{STRING}: prints a run-time argument" },
  { "a word inside {P ...}", 3, 32, "{P}: a plural choice" },
}
for _, h in ipairs(hovers) do
  local text = hover_text(h[2], h[3])
  check("hover on " .. h[1], starts(text, h[4]), text)
end
check("hover on a command says its argument", has(hover_text(6, 27), "takes argument 0"), hover_text(6, 27))
check("hover beyond the end of a line is empty", ask("textDocument/hover", 2, 40) == nil, ask("textDocument/hover", 2, 40))
check("hover on an unknown name is empty", ask("textDocument/hover", 7, 2) == nil, ask("textDocument/hover", 7, 2))

local function definition_line(line, character)
  local r = ask("textDocument/definition", line, character)
  if type(r) ~= "table" then return r end
  if r[1] then r = r[1] end
  return { vim.uri_to_fname(r.uri), r.range.start.line }
end
local master_file = dir .. "/lang/english.txt"
check("definition of a name", vim.deep_equal(definition_line(6, 5), { master_file, 9 }), definition_line(6, 5))
check("definition from a case line", vim.deep_equal(definition_line(5, 10), { master_file, 7 }), definition_line(5, 10))
check("definition beyond the end of a line", definition_line(2, 40) == nil, definition_line(2, 40))

local function labels(line, character)
  local r = ask("textDocument/completion", line, character)
  if type(r) ~= "table" then return r end
  local out = {}
  for _, item in ipairs(r.items or r) do table.insert(out, item.label .. "=" .. (item.detail or "")) end
  table.sort(out)
  return out
end
check("completion of the names the file lacks", vim.deep_equal(labels(8, 0), { "STR_EXTRA=Extra" }), labels(8, 0))
local commands = labels(7, 31)
check("completion of commands after '{BL'", type(commands) == "table" and #commands == 2 and
  starts(commands[1], "BLACK=") and starts(commands[2], "BLUE="), commands)
check("completion beyond the end of a line", ask("textDocument/completion", 2, 40) == nil, ask("textDocument/completion", 2, 40))

-- 3. Edits as a translator types: the plural fixed (line 3), the greeting's argument broken
-- (line 6), each an incremental change.
local before = held(de)
vim.api.nvim_buf_set_text(de, 3, 35, 3, 35, { " Kisten" })
vim.api.nvim_buf_set_text(de, 6, 28, 6, 38, { "{NUM}" })
local copy = saved_copy("edited")
expected = cli(copy, "lang/de.txt")
-- The server may publish a state between the two changes; the client ends up at the last.
local function settles_at(buf, wanted)
  return vim.wait(10000, function() return vim.deep_equal(held(buf), wanted) end, 20)
end
check("after the edits they are those of the saved text", settles_at(de, expected),
  { held = held(de), cli = expected, text = vim.api.nvim_buf_get_lines(de, 0, -1, false) })
check("the edits changed the faults", not vim.deep_equal(before, expected), expected)

-- 4. The master opened and changed: the translation is checked again against it.
before = held(de)
vim.cmd("split lang/english.txt")
local master = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(master, client_id)
vim.api.nvim_buf_set_lines(master, -1, -1, false, { "STR_BOGUS           :Nonsense" })
copy = saved_copy("master_changed")
expected = cli(copy, "lang/de.txt")
check("the master's change re-checks the translation", not vim.deep_equal(before, expected), expected)
check("and they are those against the changed master", settles_at(de, expected),
  { held = held(de), cli = expected })

vim.lsp.stop_client(client_id)
finish()
