"""Small Windows images for the deployment check's cases: a PE32 or PE32+
file with one section that holds an export directory and an import table,
laid out as a linker lays them out. Not loadable (no code): each image is
used where the check refuses the folder before anything is loaded."""
import struct

SECTION_RVA = 0x1000
SECTION_FILE = 0x200


class Section:
    def __init__(self):
        self.data = bytearray()

    def add(self, payload, align=4):
        while len(self.data) % align:
            self.data.append(0)
        rva = SECTION_RVA + len(self.data)
        self.data += payload
        return rva

    def text(self, name):
        return self.add(name.encode("ascii") + b"\0", 2)


def version_block(key, value=b"", text=False, children=()):
    """One block of a version resource: length, value length (in characters for a text), type, key, value, children."""
    def pad(data):
        return data + b"\0" * (-len(data) % 4)
    body = pad(b"\0" * 6 + (key + "\0").encode("utf-16-le")) + pad(value) + b"".join(pad(c) for c in children)
    value_length = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", len(body), value_length, 1 if text else 0) + body[6:]


def version_resource(rva, strings):
    """The resource tree (RT_VERSION, name 1, language 0x409) at an RVA, with a string table."""
    table = [version_block(k, (v + "\0").encode("utf-16-le"), True) for k, v in strings.items()]
    info = version_block("VS_VERSION_INFO", struct.pack("<I", 0xFEEF04BD) + b"\0" * 48, children=[
        version_block("StringFileInfo", text=True, children=[version_block("040904B0", text=True, children=table)])])
    def level(entry_id, offset, subdirectory):
        return struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack(
            "<II", entry_id, offset | (0x80000000 if subdirectory else 0))
    tree = level(16, 24, True) + level(1, 48, True) + level(0x409, 72, False)
    data_entry = struct.pack("<IIII", rva + 88, len(info), 0, 0)
    return tree + data_entry + info


def image(machine=0x14C, pe32plus=False, dll=True, imports=None, exports=(), name="image.dll", version=None):
    """The bytes of an image that imports {dll: [functions]}, exports the names given and, with
    version {key: text}, carries those texts in a version resource."""
    section = Section()
    directories = [(0, 0)] * 16
    if version:
        section.add(b"", 8)
        at = SECTION_RVA + len(section.data)
        resource = version_resource(at, version)
        directories[2] = (section.add(resource, 8), len(resource))
    if exports:
        names = sorted(exports)
        name_rvas = [section.text(n) for n in names]
        table = section.add(b"".join(struct.pack("<I", r) for r in name_rvas))
        ordinals = section.add(b"".join(struct.pack("<H", i) for i in range(len(names))))
        functions = section.add(b"".join(struct.pack("<I", SECTION_RVA) for _ in names))
        own = section.text(name)
        directory = struct.pack("<IIHHIIIIIII", 0, 0, 0, 0, own, 1, len(names), len(names), functions, table,
                                ordinals)
        directories[0] = (section.add(directory), len(directory))
    if imports:
        entry = "<Q" if pe32plus else "<I"
        descriptors = []
        for dll_name, wanted in imports.items():
            hints = [section.add(struct.pack("<H", 0) + f.encode("ascii") + b"\0", 2) for f in wanted]
            lookup = section.add(b"".join(struct.pack(entry, h) for h in hints) + struct.pack(entry, 0), 8)
            addresses = section.add(b"".join(struct.pack(entry, h) for h in hints) + struct.pack(entry, 0), 8)
            descriptors.append((lookup, section.text(dll_name), addresses))
        table = b"".join(struct.pack("<IIIII", lookup, 0, 0, text, addresses)
                         for lookup, text, addresses in descriptors) + b"\0" * 20
        directories[1] = (section.add(table), len(table))
    raw_size = (len(section.data) + 0x1FF) // 0x200 * 0x200
    optional_size = 240 if pe32plus else 224
    characteristics = (0x2000 if dll else 0) | 0x0002 | (0x0020 if pe32plus else 0x0100)
    header = bytearray(b"MZ" + b"\0" * 0x3A + struct.pack("<I", 0x40))
    header += b"PE\0\0" + struct.pack("<HHIIIHH", machine, 1, 0, 0, 0, optional_size, characteristics)
    optional = bytearray(optional_size)
    struct.pack_into("<H", optional, 0, 0x20B if pe32plus else 0x10B)
    struct.pack_into("<H", optional, 70, 0x0140)
    count_at = 108 if pe32plus else 92
    struct.pack_into("<I", optional, count_at, 16)
    for index, (rva, size) in enumerate(directories):
        struct.pack_into("<II", optional, count_at + 4 + index * 8, rva, size)
    header += optional
    header += struct.pack("<8sIIIIIIHHI", b".rdata", len(section.data), SECTION_RVA, raw_size, SECTION_FILE,
                          0, 0, 0, 0, 0x40000040)
    header += b"\0" * (SECTION_FILE - len(header))
    return bytes(header) + bytes(section.data) + b"\0" * (raw_size - len(section.data))
