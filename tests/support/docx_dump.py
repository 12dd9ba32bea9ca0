"""What python-docx reads from a Word file, as JSON on standard output: the paragraphs in order
(style, text, alignment, list numbering, and each run's text, bold, italic, size in points, colour
and raise; a page break as {"page_break": true}; a picture as {"picture": [width, height] in EMU}),
the tables (each row's cell texts), the body's order of paragraphs and tables, the header's and
footer's text (a page number field as {PAGE}, the page count as {NUMPAGES}) and the core
properties' dates."""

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


def run_record(run):
    rise = run._element.find(".//" + qn("w:vertAlign"))
    return {"text": run.text, "bold": bool(run.bold), "italic": bool(run.italic),
            "size": run.font.size.pt if run.font.size is not None else None,
            "color": str(run.font.color.rgb) if run.font.color is not None and run.font.color.rgb is not None else None,
            "rise": rise.get(qn("w:val")) if rise is not None else None}


def list_record(paragraph):
    numbering = paragraph._p.find(".//" + qn("w:numPr"))
    if numbering is None:
        return None
    return [int(numbering.find(qn("w:numId")).get(qn("w:val"))), int(numbering.find(qn("w:ilvl")).get(qn("w:val")))]


def alignment_of(paragraph):
    """Word's own name for it: "center", "right", "both"; None for the left."""
    jc = paragraph._p.find(qn("w:pPr") + "/" + qn("w:jc"))
    return jc.get(qn("w:val")) if jc is not None else None


def margin_text(part):
    """The text of a header or footer, with its fields named."""
    if part.is_linked_to_previous:
        return ""
    texts = []
    for paragraph in part.paragraphs:
        text = ""
        for child in paragraph._p.iter():
            if child.tag == qn("w:fldSimple"):
                text += "{" + child.get(qn("w:instr")).strip() + "}"
            elif child.tag == qn("w:t") and child.getparent().getparent().tag != qn("w:fldSimple"):
                text += child.text or ""
            elif child.tag == qn("w:tab"):
                text += "\t"
        texts.append(text)
    return "\n".join(texts)


def main(path):
    document = docx.Document(path)
    pictures = {shape._inline.graphic.graphicData.pic.blipFill.blip.embed for shape in document.inline_shapes}
    paragraphs = []
    for paragraph in document.paragraphs:
        paragraphs.append({
            "style": paragraph.style.name,
            "text": paragraph.text,
            "alignment": alignment_of(paragraph),
            "list": list_record(paragraph),
            "runs": [run_record(run) for run in paragraph.runs],
            "items": paragraph_items(paragraph),
        })
    tables = [[[cell.text for cell in row.cells] for row in table.rows] for table in document.tables]
    order = []
    for child in document.element.body.iterchildren():
        if child.tag == qn("w:p"):
            order.append("paragraph")
        elif child.tag == qn("w:tbl"):
            order.append("table")
    section = document.sections[0]
    images = [document.part.related_parts[r].content_type for r in sorted(pictures)]
    print(json.dumps({"paragraphs": paragraphs, "tables": tables, "order": order, "images": images,
                      "header": margin_text(section.header), "footer": margin_text(section.footer),
                      "created": str(document.core_properties.created)}, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
