#!/usr/bin/env bash
# docs/neovim-diagnostics.png: Neovim in tmux with the diagnostics of tests/editor/fixture,
# captured with its colours and photographed by headless Chromium.
#   docs/neovim_screenshot/take.sh [LEXICOMP]   (default build/lexicomp)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
lexicomp=$(realpath "${1:-$repo/build/lexicomp}")
work=$(mktemp -d)
trap 'tmux kill-session -t lexicomp-shot 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/lang" "$work/table"
cp "$repo/tests/editor/fixture/english.txt" "$repo/tests/editor/fixture/de.txt" "$work/lang/"
cd "$work"
LEXICOMP=$lexicomp TERM=xterm-256color tmux new-session -d -s lexicomp-shot -x 120 -y 12 \
  "nvim -u $repo/docs/neovim_screenshot/init.lua -i NONE lang/de.txt"
sleep 3
tmux capture-pane -t lexicomp-shot -e -p >capture.ansi
python3 "$repo/docs/neovim_screenshot/ansi_to_html.py" capture.ansi >capture.html
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --screenshot="$repo/docs/neovim-diagnostics.png" --window-size=1120,270 "file://$work/capture.html"
