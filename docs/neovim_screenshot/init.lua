-- Neovim for the screenshot: the fixture of tests/editor opened with lexicomp --lsp attached.
vim.o.fileencodings = "latin1"
vim.o.swapfile = false
vim.o.termguicolors = true
vim.o.number = true
vim.o.signcolumn = "yes"
local id = vim.lsp.start_client({ name = "lexicomp", cmd = { os.getenv("LEXICOMP"), "--lsp" },
                                  root_dir = vim.fn.getcwd() })
vim.api.nvim_create_autocmd("BufReadPost", {
  callback = function(args) vim.lsp.buf_attach_client(args.buf, id) end,
})
