#!/usr/bin/env python3
"""Turns the user guide (docs/anleitung.md) into a web page for the browser.

Usage: make_guide_html.py GUIDE.md OUT.html

The page keeps the guide's relative picture links (anleitung/*.png), so it
belongs beside the guide's picture folder. Headings get the anchors the
guide's own links use (lower case, punctuation dropped, one hyphen per
blank), and a link to an anchor that no heading has, or to a file outside
the picture folder, stops the build: the installed page must not lead
nowhere. Needs Python 3 with the "markdown" module (Debian: python3-markdown).
"""
import html
import re
import sys

import markdown


def slug(text, separator="-"):
    text = html.unescape(re.sub(r"<[^>]*>", "", text)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", separator)


STYLE = """
body { font-family: "Liberation Sans", Arial, sans-serif; max-width: 52em; margin: 1em auto;
       padding: 0 1em; line-height: 1.45; color: #222; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 1.8em; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; vertical-align: top; text-align: left; }
th { background: #eef1f4; }
code, pre { font-family: "Liberation Mono", monospace; background: #f3f4f6; }
pre { padding: 0.5em 0.8em; overflow-x: auto; }
img { max-width: 100%; margin: 0.3em 0.5em 0.3em 0; vertical-align: top; }
"""


def main():
    if len(sys.argv) != 3:
        sys.exit("Usage: make_guide_html.py GUIDE.md OUT.html")
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    converter = markdown.Markdown(
        extensions=["tables", "toc"], extension_configs={"toc": {"slugify": slug, "permalink": False}}
    )
    body = converter.convert(text)

    anchors = set(re.findall(r'<h[1-6] id="([^"]+)"', body))
    problems = []
    for target in re.findall(r'(?:href|src)="([^"]+)"', body):
        target = html.unescape(target)
        if target.startswith("#"):
            if target[1:] not in anchors:
                problems.append("no heading for the link " + target)
        elif not re.fullmatch(r"anleitung/[a-z0-9-]+\.png|https?://\S+", target):
            problems.append("a link to " + target + ", which is not installed with the guide")
    if problems:
        sys.exit(sys.argv[1] + ": " + "; ".join(problems))

    title = re.search(r"<h1[^>]*>(.*?)</h1>", body)
    title = re.sub(r"<[^>]*>", "", title.group(1)) if title else "Anleitung"
    page = (
        '<!DOCTYPE html>\n<html lang="de">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        "<title>" + title + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n" + body + "\n</body>\n</html>\n"
    )
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
