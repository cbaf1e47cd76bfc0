"""Turns a folder of gettext catalogs into an HII package list and headers of named string ids.

The folder holds <topic>/<language>.po. An entry's context is "kName=id" and its msgid the English text.
"""

import argparse
import re
import struct
import sys
import uuid
from pathlib import Path

import polib

LANGUAGES = ["en-US", "fr-FR", "zh-cht", "zh-chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]
LANGUAGE_NAME_ID = 1
PACKAGE_STRINGS, PACKAGE_END = 0x04, 0xDF
BLOCK_END, BLOCK_UCS2, BLOCK_SKIP = 0x00, 0x14, 0x21
DIRECTIVE = re.compile(r"%%|%0?(?:\d+|\*)?l?[sSacgGrdixX]")
NOTICE = "// Generated from the .po files; do not edit.\n"


class CatalogError(Exception):
    pass


def read_topic(folder):
    """Gives {(name, id): {language: text}}, having checked every translation against the English."""
    catalogs = {}
    for language in LANGUAGES:
        path = folder / f"{language}.po"
        if not path.exists():
            raise CatalogError(f"{path} is missing")
        catalogs[language] = {entry.msgctxt: entry for entry in polib.pofile(str(path))}

    strings = {}
    for context, english in catalogs[LANGUAGES[0]].items():
        match = re.fullmatch(r"(k\w+)=(\d+)", context or "")
        if not match or not 0 < int(match[2]) < 0xFFFF:
            raise CatalogError(f'{folder}: the context "{context}" is not kName=id')
        texts = strings[match[1], int(match[2])] = {}
        for language, catalog in catalogs.items():
            entry = catalog.get(context)
            where = f"{folder}/{language}.po: {context}"
            if entry is None or entry.fuzzy or entry.msgid != english.msgid or (english.msgid and not entry.msgstr):
                raise CatalogError(f"{where} is not translated")
            if DIRECTIVE.findall(entry.msgstr) != DIRECTIVE.findall(english.msgid):
                raise CatalogError(f"{where} does not have the format directives of the English text")
            if any(ord(character) > 0xFFFF for character in entry.msgstr):
                raise CatalogError(f"{where} has a character outside UCS-2")
            texts[language] = entry.msgstr
    return strings


def merge_topics(topics):
    """Gives {id: {language: text}}. Names and ids are unique across the package."""
    merged, owners = {}, {}
    for topic, strings in topics.items():
        for (name, number), texts in strings.items():
            for key in (name, number):
                if key in owners:
                    raise CatalogError(f"{topic}: {name}={number} collides with {owners[key]}")
                owners[key] = f"{topic}: {name}={number}"
            merged[number] = texts
    return merged


def package(kind, payload=b""):
    return struct.pack("<I", (len(payload) + 4) | kind << 24) + payload


def string_package(language, strings):
    blocks, next_id = bytearray(), 1
    for number in sorted(strings):
        if number > next_id:
            blocks += struct.pack("<BH", BLOCK_SKIP, number - next_id)
        blocks += bytes([BLOCK_UCS2]) + (strings[number][language] + "\0").encode("utf-16-le")
        next_id = number + 1
    code = language.encode() + b"\0"
    header = struct.Struct("<II32xH")
    size = 4 + header.size + len(code)
    return package(PACKAGE_STRINGS, header.pack(size, size, LANGUAGE_NAME_ID) + code + blocks + bytes([BLOCK_END]))


def package_list(guid, strings):
    packages = b"".join(string_package(language, strings) for language in LANGUAGES) + package(PACKAGE_END)
    return guid.bytes_le + struct.pack("<I", len(packages) + 20) + packages


def write_header(path, include, namespace, body):
    """Leaves an unchanged header alone, so that a new translation recompiles nothing else."""
    text = f'{NOTICE}#pragma once\n\n#include "{include}"\n\nnamespace {namespace} {{\n{body}}}\n'
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", type=Path)
    parser.add_argument("out", type=Path)
    parser.add_argument("--namespace", required=True)
    parser.add_argument("--guid", type=uuid.UUID, required=True)
    args = parser.parse_args()

    try:
        topics = {topic.name: read_topic(topic) for topic in sorted(args.folder.iterdir())}
        data = package_list(args.guid, merge_topics(topics))
    except CatalogError as error:
        sys.exit(f"error: {error}")

    args.out.mkdir(parents=True, exist_ok=True)
    for topic, strings in topics.items():
        ids = "".join(f"inline constexpr StringId {name} = {number};\n" for name, number in strings)
        write_header(args.out / f"{topic}.h", "platform/uefi/types.h", args.namespace, ids)
    write_header(args.out.with_suffix(".h"), "platform/base/span.h", args.namespace,
                 "// A whole package list, and its string packages alone.\n"
                 "ByteSpan PackageList();\nByteSpan StringPackages();\n")

    escaped = "".join(f"\\{byte:o}" for byte in data)
    args.out.with_suffix(".cpp").write_text(
        f'{NOTICE}#include "strings/{args.out.name}.h"\n\nnamespace {args.namespace} {{\n'
        f'alignas(8) static const uint8_t kList[] = "{escaped}";\n'
        f"ByteSpan PackageList() {{ return {{kList, {len(data)}}}; }}\n"
        f"ByteSpan StringPackages() {{ return PackageList().subspan(20, {len(data) - 24}); }}\n}}\n")


if __name__ == "__main__":
    main()
