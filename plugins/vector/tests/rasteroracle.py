"""Draws a scene with cairo and compares it with the rasterizer's PNG.

    rasteroracle.py SCENE OURS.png TOLERANCE REPORT [REFERENCE.png]

SCENE is text: "size W H", "background R G B", optionally "aliased", then
shapes, each
"fill R G B A evenodd|winding" or "stroke R G B A WIDTH", its path as
"M x y", "L x y", "Q cx cy x y" and "Z" lines (pixels), and "end".
Strokes have round joins and caps.  The rasterizer samples each pixel row
at the tops of its four sub-rows, so its picture sits an eighth of a pixel
lower than an area sampler's; the reference is drawn shifted by as much.
Aliased, it samples a row at its top and a column at its centre, so the
aliased reference (cairo without anti-aliasing, which samples centres) is
drawn half a pixel lower.
OURS is decoded with PIL.  REPORT gets "size W H", "max D", "over N" (pixels
whose largest channel difference exceeds TOLERANCE) and "mean M".
"""
import sys

import cairo
from PIL import Image


def draw(scene_path):
    width = height = 0
    background = (255, 255, 255)
    shapes = []
    current = None
    aliased = False
    with open(scene_path) as scene:
        for line in scene:
            words = line.split()
            if not words:
                continue
            op, args = words[0], words[1:]
            if op == "size":
                width, height = int(args[0]), int(args[1])
            elif op == "aliased":
                aliased = True
            elif op == "background":
                background = tuple(int(a) for a in args)
            elif op in ("fill", "stroke"):
                current = {"op": op, "rgba": [int(a) for a in args[:4]], "arg": args[4], "path": []}
            elif op == "end":
                shapes.append(current)
                current = None
            else:
                current["path"].append((op, [float(a) for a in args]))
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(surface)
    cr.set_source_rgb(*(c / 255 for c in background))
    cr.paint()
    if aliased:
        cr.set_antialias(cairo.ANTIALIAS_NONE)
    cr.translate(0, 0.5 if aliased else 0.125)
    for shape in shapes:
        cr.new_path()
        for op, a in shape["path"]:
            if op == "M":
                cr.move_to(a[0], a[1])
            elif op == "L":
                cr.line_to(a[0], a[1])
            elif op == "Q":
                # The quadratic as the cubic with the same curve.
                x0, y0 = cr.get_current_point()
                cx, cy, x, y = a
                cr.curve_to(x0 + 2 / 3 * (cx - x0), y0 + 2 / 3 * (cy - y0),
                            x + 2 / 3 * (cx - x), y + 2 / 3 * (cy - y), x, y)
            elif op == "Z":
                cr.close_path()
        r, g, b, alpha = shape["rgba"]
        cr.set_source_rgba(r / 255, g / 255, b / 255, alpha / 255)
        if shape["op"] == "fill":
            cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD if shape["arg"] == "evenodd"
                             else cairo.FILL_RULE_WINDING)
            cr.fill()
        else:
            cr.set_line_width(float(shape["arg"]))
            cr.set_line_join(cairo.LINE_JOIN_ROUND)
            cr.set_line_cap(cairo.LINE_CAP_ROUND)
            cr.stroke()
    surface.flush()
    stride = surface.get_stride()
    data = bytes(surface.get_data())
    image = Image.frombuffer("RGBX", (width, height), data, "raw", "BGRX", stride, 1)
    return image.convert("RGB")


def main():
    scene, ours_path, tolerance, report = sys.argv[1:5]
    reference = draw(scene)
    if len(sys.argv) > 5:
        reference.save(sys.argv[5])
    ours = Image.open(ours_path).convert("RGB")
    if ours.size != reference.size:
        with open(report, "w") as out:
            out.write("size %d %d\n" % ours.size)
        return
    worst, over, total = 0, 0, 0
    for a, b in zip(ours.getdata(), reference.getdata()):
        d = max(abs(a[i] - b[i]) for i in range(3))
        worst = max(worst, d)
        over += d > int(tolerance)
        total += d
    with open(report, "w") as out:
        out.write("size %d %d\nmax %d\nover %d\nmean %f\n" % (
            ours.size[0], ours.size[1], worst, over, total / (ours.size[0] * ours.size[1])))


if __name__ == "__main__":
    main()
