# A terminal capture with its colours (tmux capture-pane -e) as an HTML page, for a screenshot.
import re, sys, html
text = open(sys.argv[1], encoding='utf-8', errors='replace').read()
base = ['#000000','#cd0000','#00cd00','#cdcd00','#0000ee','#cd00cd','#00cdcd','#e5e5e5',
        '#7f7f7f','#ff0000','#00ff00','#ffff00','#5c5cff','#ff00ff','#00ffff','#ffffff']
def c256(n):
    if n < 16: return base[n]
    if n < 232:
        n -= 16; r, g, b = n // 36, (n // 6) % 6, n % 6
        v = lambda x: 0 if x == 0 else 55 + 40 * x
        return '#%02x%02x%02x' % (v(r), v(g), v(b))
    g = 8 + 10 * (n - 232); return '#%02x%02x%02x' % (g, g, g)
fg = bg = None; bold = False
out = []
for part in re.split(r'(\x1b\[[0-9;]*m)', text):
    m = re.match(r'\x1b\[([0-9;]*)m', part)
    if not m:
        if part:
            style = ''
            if fg: style += 'color:%s;' % fg
            if bg: style += 'background:%s;' % bg
            if bold: style += 'font-weight:bold;'
            out.append('<span style="%s">%s</span>' % (style, html.escape(part)))
        continue
    codes = [int(c) if c else 0 for c in m.group(1).split(';')]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0: fg = bg = None; bold = False
        elif c == 1: bold = True
        elif c == 22: bold = False
        elif 30 <= c <= 37: fg = base[c - 30]
        elif 90 <= c <= 97: fg = base[c - 90 + 8]
        elif 40 <= c <= 47: bg = base[c - 40]
        elif 100 <= c <= 107: bg = base[c - 100 + 8]
        elif c == 39: fg = None
        elif c == 49: bg = None
        elif c in (38, 48) and i + 1 < len(codes):
            if codes[i + 1] == 2 and i + 4 < len(codes):
                col = '#%02x%02x%02x' % tuple(codes[i + 2:i + 5]); i += 4
            elif codes[i + 1] == 5 and i + 2 < len(codes):
                col = c256(codes[i + 2]); i += 2
            else: col = None
            if c == 38: fg = col
            else: bg = col
        i += 1
print('<!doctype html><meta charset="utf-8"><body style="margin:0;background:#1e1e1e">'
      '<pre style="margin:0;padding:8px;font:15px/1.25 DejaVu Sans Mono,monospace;color:#d4d4d4">'
      + ''.join(out) + '</pre>')
