"""The slot-list reader the two native-interface generators share.

A slot list is rows of six '|'-separated cells (slot number, name, result,
parameters, form, owner); '#' starts a comment line.  Each row is turned
into its slots by the generator's own expand (a family row gives many);
the reader checks that every row starts at the slot it names, that the
list holds exactly the interface's slot count, that no name repeats and
that each variadic slot is followed by its V form.  A fault ends the run
with "TABLE:LINE: why" or "TABLE: why".
"""
import sys


def read_slots(path, table, forms, expand, count):
    with open(path) as f:
        return slots_of(enumerate(f, 1), table, forms, expand, count)


def slots_of(numbered_lines, table, forms, expand, count):
    """The slots of (line number, text) pairs, checked as read_slots does."""
    def fail(line, why):
        sys.exit("%s:%d: %s" % (table, line, why))

    slots = []
    for line_no, line in numbered_lines:
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        cells = [c.strip() for c in line.split("|")]
        if len(cells) != 6:
            fail(line_no, "a row has six cells")
        number, name, result, params, form, owner = cells
        if form not in forms:
            fail(line_no, "unknown form " + form)
        if int(number) != len(slots):
            fail(line_no, "the row starts slot %d, not %s" % (len(slots), number))
        for s in expand(int(number), name, result, params, form, owner):
            s.number = len(slots)
            slots.append(s)
    if len(slots) != count:
        sys.exit("%s: %d slots, not %d" % (table, len(slots), count))
    names = [s.name for s in slots if s.name]
    if len(set(names)) != len(names):
        sys.exit("%s: a slot name repeats" % table)
    for s in slots:
        if s.form == "variadic" and slots[s.number + 1].name != s.name + "V":
            sys.exit("%s: %s is not followed by its V form" % (table, s.name))
    return slots
