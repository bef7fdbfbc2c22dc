-- Drives `qorel lsp` from Neovim's own LSP client, started by the README's
-- configuration (loaded before this script): opens page.json of the folder
-- $FOLDER, asks what an author asks, types a misspelt member, applies the
-- quick fix, and writes what the editor saw to $RESULT as JSON for
-- lsp_nvim_test.py to judge.
local folder, result_path = os.getenv('FOLDER'), os.getenv('RESULT')
local seen = { log = {} }
local published = {} -- every diagnostics list the server sent for the buffer
local timeout = 20000
local buf, client_id

local function note(text)
  table.insert(seen.log, text)
end

local function finish()
  local f = io.open(result_path, 'w')
  f:write(vim.fn.json_encode(seen))
  f:close()
  vim.cmd('qall!')
end

local on_publish = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
  if buf ~= nil and vim.uri_to_bufnr(result.uri) == buf then
    table.insert(published, result.diagnostics)
  end
  return on_publish(err, result, ctx, config)
end

vim.cmd('edit ' .. vim.fn.fnameescape(folder .. '/page.json'))
buf = vim.api.nvim_get_current_buf()

-- Waits for the server to publish for the buffer once more.
local function next_diagnostics()
  local before = #published
  if not vim.wait(timeout, function() return #published > before end, 20) then
    note('no diagnostics arrived')
    return nil
  end
  return published[#published]
end

local function request(method, params)
  local answers = vim.lsp.buf_request_sync(buf, method, params, timeout)
  local answer = answers and answers[client_id]
  if answer == nil or answer.err ~= nil then
    note(method .. ' failed: ' .. vim.inspect(answer))
    return nil
  end
  return answer.result
end

-- Puts the cursor `ahead` characters into the first match of `pattern`.
local function cursor_on(pattern, ahead)
  vim.fn.cursor(1, 1)
  if vim.fn.search(pattern, 'c') == 0 then
    note('not found: ' .. pattern)
  end
  if ahead > 0 then
    vim.cmd('normal! ' .. ahead .. 'l')
  end
end

local function labels(result)
  local out = {}
  for _, item in ipairs(result and (result.items or result) or {}) do
    table.insert(out, item.label)
  end
  return out
end

local function hover_text(pattern, ahead)
  cursor_on(pattern, ahead)
  local r = request('textDocument/hover', vim.lsp.util.make_position_params())
  return r and r.contents and r.contents.value or vim.NIL
end

local function definition(pattern, ahead)
  cursor_on(pattern, ahead)
  local out = {}
  for _, loc in ipairs(request('textDocument/definition', vim.lsp.util.make_position_params()) or {}) do
    table.insert(out, { file = vim.fn.fnamemodify(vim.uri_to_fname(loc.uri), ':t'),
                        line = loc.range.start.line })
  end
  return out
end

if not vim.wait(timeout, function()
  client_id = next(vim.lsp.buf_get_clients(buf))
  local c = client_id and vim.lsp.get_client_by_id(client_id)
  return c and c.initialized and #published > 0
end, 20) then
  note('the server did not start')
  return finish()
end
seen.opened = published[#published]

cursor_on('"autoplay"', 3)
seen.key_completion = labels(request('textDocument/completion', vim.lsp.util.make_position_params()))
cursor_on('"NewMenu"', 3)
seen.flag_completion = labels(request('textDocument/completion', vim.lsp.util.make_position_params()))

seen.member_hover = hover_text('"DisplayName"', 2)
seen.key_hover = hover_text('"autoplay"', 2)
seen.key_definition = definition('"autoplay"', 2)
seen.flag_definition = definition('"NewMenu"', 2)

-- The author misspells a member name, the way one types it, then asks what
-- belongs there.
cursor_on('"Items"', 1)
vim.api.nvim_feedkeys('ciwItmes' .. vim.api.nvim_replace_termcodes('<Esc>', true, false, true), 'xt', false)
seen.typed = next_diagnostics()
seen.line = vim.api.nvim_buf_get_lines(buf, 5, 6, false)[1]
cursor_on('"Itmes"', 2)
seen.member_completion = labels(request('textDocument/completion', vim.lsp.util.make_position_params()))

-- The quick fix of the finding, applied as the editor applies one.
local params = vim.lsp.util.make_range_params()
params.context = { diagnostics = seen.typed or {} }
local actions = request('textDocument/codeAction', params) or {}
seen.actions = {}
for _, action in ipairs(actions) do
  table.insert(seen.actions, action.title)
end
if actions[1] ~= nil then
  vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16')
  seen.fixed = next_diagnostics()
end
seen.fixed_text = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), '\n') .. '\n'

finish()
