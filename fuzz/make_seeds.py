#!/usr/bin/env python3
"""Writes a small seed corpus for every fuzz target.

Usage: make_seeds.py DEMO_DIR OUT_DIR
DEMO_DIR is a demo installation of 512 posts
(tessaret-workbench make-demo --dir=DEMO_DIR --size=512); OUT_DIR gets one
folder per fuzz target.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def u16(v):
    return struct.pack("<H", v)


def part(b):
    return u16(len(b)) + b


def read(*names):
    with open(os.path.join(*names), "rb") as f:
        return f.read()


def png(w, h):
    raw = b"".join(b"\0" + bytes((x * 40 + y) % 256 for x in range(w * 3)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def jpeg():
    """A small JPEG made by gdal_translate when it is installed."""
    if not shutil.which("gdal_translate"):
        return []
    with tempfile.TemporaryDirectory() as tmp:
        grid = os.path.join(tmp, "t.asc")
        with open(grid, "w") as f:
            f.write("ncols 6\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                    "1 2 3 4 5 6\n6 5 4 3 2 1\n9 9 9 9 9 9\n0 50 100 150 200 250\n")
        subprocess.run(["gdal_translate", "-q", "-of", "JPEG", "-ot", "Byte", grid, os.path.join(tmp, "t.jpg")],
                       check=True)
        return [read(tmp, "t.jpg")]


def mesh(w, h):
    header = struct.pack("<iiddii", w, h, 1000.0, 2000.0, w // 2, h // 2)
    return header + b"".join(struct.pack("<h", (x * 7 + y * 3) % 500 - 20) for y in range(h) for x in range(w))


def gshhs(records):
    """GSHHS records: (id, level, [(lon, lat), ...]) in degrees."""
    out = b""
    for pid, level, pts in records:
        out += struct.pack("<11i", pid, len(pts), level, 0, 0, 0, 0, 1234, 7, 0, 0)[:40]
        out += b"".join(struct.pack("<ii", int(x * 1e6), int(y * 1e6)) for x, y in pts)
    return out


def e00_arcs():
    return (b"EXP  0 /DATA/PONET.E00\nARC  2\n" + b"%10d" * 7 % (1, 1, 1, 2, 0, 0, 3) + b"\n"
            b" 1.0000000E+01 4.0000000E+01 1.1000000E+01 4.1000000E+01\n 1.2000000E+01-4.2500000E-01\n" +
            b"%10d" * 7 % (-1, 0, 0, 0, 0, 0, 0) + b"\nEOS\n")


def e00_labels():
    return (b"EXP  0 /DATA/PPPOINT.E00\nLAB  2\n         1         0 1.0500000E+01 4.0250000E+01\n"
            b" 1.0500000E+01 4.0250000E+01 1.0500000E+01 4.0250000E+01\n        -1         0 0.0000000E+00 0.0000000E+00\n"
            b"IFO  2\n 0.0000000E+00 0.0000000E+00          1          1 ATOWN\n\nEOI\nEOS\n")


def main():
    demo, out = sys.argv[1], sys.argv[2]
    terrain = os.path.join(demo, "prefix/drive_c/Falcon4/balkans/terrdata/terrain")
    objectives = os.path.join(demo, "installer/objectives")
    ocd, fed = read(objectives, "falcon4.ocd"), read(objectives, "falcon4.fed")
    xy, regions = read(objectives, "objectives.xy"), read(objectives, "objectives.regions")
    small_mesh = mesh(12, 10)
    installer = struct.pack("<II", 0, 512) + bytes(2 * 512 * 3)
    seeds = {
        "level_files": [b"\0" + part(read(terrain, "THEATER.O5")) + read(terrain, "THEATER.L5"),
                        b"\1" + part(read(terrain, "THEATER.O4")) + read(terrain, "THEATER.L4")],
        "mesh_files": [bytes([k, u]) + small_mesh for k in range(3) for u in (0, 1)],
        "installer_mesh": [installer, installer + b"\1"],
        "texture_bin": [read(objectives, "texture.bin")],
        "srtm3": [b"\x0bN41E000.hgt\0\0" + bytes(range(256)) * 8, b"\x0bS05W120.hgt\x07\0" + b"\x80\0" * 1201,
                  b"\x0bn41e000.hgt\x0f\x01" + bytes(range(256)) * 4],
        "objective_data": [u16(101) + u16(200) + part(ocd) + fed],
        "objective_passes": [b"\0" + part(ocd) + part(fed) + part(xy) + regions],
        "terrain_check": [bytes([k, k % 2]) + part(read(terrain, "THEATER.O%d" % k)) + part(ocd) + part(fed) + part(xy) +
                          part(read(objectives, "texture.bin")) + regions for k in (3, 5)],
        "registry": [read(demo, "prefix/system.reg"),
                     b"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\MicroProse\\Falcon\\4.0]\r\n"
                     b"\"baseDir\"=\"C:\\\\Falcon4\"\r\n\"n\"=dword:00000001\r\n"],
        "ini_file": [b"; comment\r\n[Main]\r\nkey = old\r\nn=$1F\r\n\r\n[Other]\nn=0x10\nplain line\n"],
        "run_lock": [b"1234 tessaret\n", b"99 tessaret-workbench\n"],
        "apply_record": [b"[switches]\r\ntexfix=true\r\nflatwater=false\r\nignoresharedsegments=false\r\n",
                         b"[Switches]\nTexFix = TRUE\nflatwater=yes\n"],
        "installed_record": [b"[installed]\r\nTHEATER.L0=7301376 80a8372468652d59\r\nTHEATER.L5=9216 fbed953e17677ec8\r\n"
                             b"[backups]\r\nbackupTHEATER.L0=7301376\r\n"],
        "bmp_file": [read(demo, "installer/bin/palette.bmp")],
        "png_file": [png(5, 3)],
        "jpeg_file": jpeg(),
        "settings_file": [b"; drives of the developer folders\r\n[drives]\r\nh=/tmp\r\nE:=/tmp\r\n\r\n"
                          b"[settings]\nexe-dir=\"/tmp\"\nno-wait=true\n"],
        "objective_csv": [part(ocd) + part(fed) + b"A, Village, 1, 2, 100, 10, 10, 0\r\nB, Airbase, 1, 2, 101, 12, 10, x\r\n"
                          b"C, Village, 1, 2, 100, 13, 10, 0\r\n"],
        "builder_inputs": [part(ocd) + part(fed) + part(xy) + regions],
        "ct_records": [u16(2) + bytes(range(81)) + bytes(81)],
        "commit_journal": [b"tessaret commit journal 1\nTHEATER.L0.tmp-1\tTHEATER.L0\tbackupTHEATER.L0\nend\n",
                           b"tessaret commit journal 1\nTHEATER.L0.tmp-1\tTHEATER.L0\t\nend\n",
                           b"tessaret commit journal 1\n.tessaret-new-1-THEATER.L1\tTHEATER.L1\tbackupTHEATER.L1\n"
                           b".tessaret-new-1-THEATER.L2\tTHEATER.L2\t\nend\n"],
        "gshhs_file": [gshhs([(1, 1, [(126, 34), (127, 34), (127, 35), (126, 34)]),
                               (2, 2, [(200, 10), (201, 10), (201, 11)])])],
        "lake_dump": [struct.pack("<3i5f2i", 5, 2, 2, 1, 2, 3, 4, 0.5, 1, 0) + struct.pack("<4f", 1, 2, 3, 4)],
        "lake_elevations": [b"[2]\r\nelevation=5\r\n[7]\r\nelevation=0\r\n"],
        "theater_recipe": [b"[theater]\ncenter-lon=127 ; the centre\ncenter-lat=36\nsize=4096\n[sources]\ntiles=tiles\n"
                           b"shorelines=coast.b\n[build]\nresampling=nearest\njobs=2\n[output]\ninstaller=installer\n"],
        "build_record": [b"[lakes]\r\nin.polygons=34be0957491926fe\r\nin.tile=dc0ebaa16748cc87\r\n"
                         b"out.lakes=2793b8acde7d0f7c\r\nnote.lakes=2,7\r\n[fix]\r\nin.lake.2=5\r\n"],
        "coast_poly": [struct.pack("<i6f", 3, 126, 34, 127, 34, 127, 35)],
        "coarse_grid": [b"\x0bN40E050.s30\x01" + bytes(range(256)), b"\x0bS05W071.glb\x00" + bytes(28800)],
        "land_use": [bytes(range(96)), bytes(range(200)) * 100],
        "workbench_script": [b"# a script\nload-250m --upside-down\nremove-lines --y-end=480 \"--name=a b\"\n\nsave-250m\n"],
        "param_values": [u16(k) + bytes([p, f]) + v for k, p, f, v in
                         ((0, 0, 0, b"4096"), (24, 2, 0, b"-512"), (33, 1, 1, b"34,8"), (28, 12, 0, b"$100"),
                          (40, 3, 0, b"1e999"))],
        "gis_shorelines": [b'{"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {"lvl": 1}, '
                           b'"geometry": {"type": "Polygon", "coordinates": [[[-1, 50], [2, 50], [2, 51], [-1, 50]], '
                           b'[[0, 50.2], [0.5, 50.2], [0.5, 50.5], [0, 50.2]]]}}, {"type": "Feature", "properties": '
                           b'{"lvl": 3}, "geometry": {"type": "MultiPolygon", "coordinates": [[[[179, 60], [181, 60], '
                           b'[180, 61], [179, 60]]]]}}]}'],
        "e00_files": [e00_arcs(), e00_labels()],
        "xyz_exports": [b"DESCRIPTION=Unknown Line Type\nRRLNTYPE=3\nPPPYTYPE=\n10.5;40.25;0\n11;41\n\n"
                        b"DESCRIPTION=Unknown Point Feature\nPPPTNAME=Town\nAEPTNAME=Field\n1;2\n\n"],
        "dcw_binary_files": [b"\0" + struct.pack("<iiff", 1, 1, 1.0, 2.0),
                             b"\1" + struct.pack("<iBBiffff", 1, 1, 5, 2, 0.0, 0.0, 1.0, 0.0),
                             b"\2ARC" + struct.pack("<iiiffffi", 2, 1, 2, 0.0, 0.0, 1.0, 1.0, -1),
                             b"\3" + struct.pack("<iffff", 2, 0.0, 0.0, 1.0, 1.0)],
        "tdf_files": [part(b"AIRPORT 1 512,511 A FIELD\r\n") + b"LABEL 1 3,4 B TOWN\r\n"],
    }
    for target, files in seeds.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for i, data in enumerate(files):
            with open(os.path.join(folder, "seed%d" % i), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
