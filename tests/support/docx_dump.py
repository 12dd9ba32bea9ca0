"""What python-docx reads from a Word file, as JSON on standard output: the paragraphs in order
(style, text, and each run's text, bold and size in points; a page break as {"page_break": true};
a picture as {"picture": [width, height] in EMU}) and the core properties' dates."""

import json
import sys

import docx
from docx.oxml.ns import qn


def paragraph_items(paragraph):
    items = []
    for run in paragraph.runs:
        element = run._element
        if element.find(qn("w:br")) is not None and element.find(qn("w:br")).get(qn("w:type")) == "page":
            items.append({"page_break": True})
        drawing = element.find(qn("w:drawing"))
        if drawing is not None:
            extent = drawing.find(".//" + qn("wp:extent"))
            items.append({"picture": [int(extent.get("cx")), int(extent.get("cy"))]})
    return items


def main(path):
    document = docx.Document(path)
    pictures = {shape._inline.graphic.graphicData.pic.blipFill.blip.embed for shape in document.inline_shapes}
    paragraphs = []
    for paragraph in document.paragraphs:
        paragraphs.append({
            "style": paragraph.style.name,
            "text": paragraph.text,
            "runs": [{"text": run.text, "bold": bool(run.bold),
                      "size": run.font.size.pt if run.font.size is not None else None}
                     for run in paragraph.runs],
            "items": paragraph_items(paragraph),
        })
    images = [document.part.related_parts[r].content_type for r in sorted(pictures)]
    print(json.dumps({"paragraphs": paragraphs, "images": images,
                      "created": str(document.core_properties.created)}, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
