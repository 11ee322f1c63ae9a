#!/usr/bin/env python3
"""Checks that the catalogue seeds named large* still carry the large-device
marker (catalogue_fuzz.cpp, largeDevice): the flags' high half 1010 and the
top 12 bits of the input's FNV-1a hash zero. A seed edited or re-made without
it would quietly become a small device, and no committed seed would reach the
large devices' paths.
    check_large_seeds.py <catalogue seed folder>"""
import pathlib
import sys


def fnv1a(data):
    value = 2166136261
    for byte in data:
        value = ((value ^ byte) * 16777619) & 0xFFFFFFFF
    return value


def marked(data):
    return len(data) >= 12 and data[0] & 0xF0 == 0xA0 and fnv1a(data) >> 20 == 0


def main():
    seeds = sorted(pathlib.Path(sys.argv[1]).glob("large*"))
    if not seeds:
        sys.exit(f"check_large_seeds: no seed named large* in {sys.argv[1]}")
    unmarked = [seed.name for seed in seeds if not marked(seed.read_bytes())]
    if unmarked:
        sys.exit("check_large_seeds: without the large-device marker: " + ", ".join(unmarked))
    print(f"check_large_seeds: {len(seeds)} large-device seeds carry the marker")


if __name__ == "__main__":
    main()
