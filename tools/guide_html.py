#!/usr/bin/env python3
"""Turns the German user guide (docs/anleitung.md) into one HTML page that
any browser shows with its pictures, for the Windows installer:

    guide_html.py docs/anleitung.md OUT.html

The pictures stay beside the page in "anleitung/", as they are beside the
Markdown file. Section links keep the anchors the Markdown file uses (GitHub's:
lower case, umlauts kept, blanks as hyphens). Links to files that are not
installed with the guide become plain text. Needs python3-markdown.
"""
import html
import re
import sys

import markdown


def slug(text, separator="-"):
    text = html.unescape(re.sub(r"<[^>]+>", "", text)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", separator)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: guide_html.py GUIDE.md OUT.html")
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    title = text.splitlines()[0].lstrip("# ").strip() if text else "Anleitung"
    body = markdown.markdown(
        text,
        extensions=["tables", "fenced_code", "sane_lists", "toc"],
        extension_configs={"toc": {"slugify": slug}},
        output_format="html5",
    )

    def unlink(match):
        target = match.group(1)
        if target.startswith(("#", "http://", "https://", "anleitung/")):
            return match.group(0)
        return match.group(2)

    body = re.sub(r'<a href="([^"]*)">(.*?)</a>', unlink, body, flags=re.S)
    page = f"""<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<title>{html.escape(title)}</title>
<style>
body {{ font-family: Arial, "Liberation Sans", sans-serif; max-width: 50em; margin: 1em auto; padding: 0 1em;
  line-height: 1.4; color: #222; }}
img {{ max-width: 100%; border: 1px solid #ccc; margin: 0.3em 0; }}
table {{ border-collapse: collapse; margin: 0.5em 0; }}
th, td {{ border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; text-align: left; }}
code, pre {{ font-family: Consolas, "Liberation Mono", monospace; background: #f4f4f4; }}
pre {{ padding: 0.5em; overflow-x: auto; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""
    with open(sys.argv[2], "w", encoding="utf-8", newline="\r\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
