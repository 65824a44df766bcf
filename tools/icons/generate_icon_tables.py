#!/usr/bin/python3
"""Builds the two icon tables of the wire protocol and the fonts that draw them.

Run by hand only (the build uses the committed output). Needs Debian's python3-fonttools and
python3-brotli (the Material fonts come as WOFF2) and two npm packages unpacked somewhere:

    mkdir -p /tmp/icons-npm && cd /tmp/icons-npm && npm init -y
    npm install @material-design-icons/font@0.14.15 framework7-icons@4.0.2
    /usr/bin/python3 tools/icons/generate_icon_tables.py /tmp/icons-npm/node_modules

Writes src/props/generated/icons_material_table.cpp, src/props/generated/icons_cupertino_table.cpp,
the TTF files under resources/fonts/, the name lists tools/icons/*_icon_names.txt (line n is the
icon at index n) and the Python side's name classes python/vorn/icons.py (with icons.pyi). See
tools/icons/README.md for where the names come from.

    /usr/bin/python3 tools/icons/generate_icon_tables.py --python

rewrites only python/vorn/icons.py and icons.pyi, from the committed C++ tables (no fonts needed).
"""

import os
import re
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
TABLE_DIR = os.path.join(REPO, 'src', 'props', 'generated')
MATERIAL_TABLE = os.path.join(TABLE_DIR, 'icons_material_table.cpp')
CUPERTINO_TABLE = os.path.join(TABLE_DIR, 'icons_cupertino_table.cpp')
PYTHON_ICONS = os.path.join(REPO, 'python', 'vorn', 'icons.py')  # and icons.pyi beside it
# Icon codes: the set in bits 16-23, the table index in bits 0-15.
MATERIAL_SET, CUPERTINO_SET = 1, 2

# Font slots; the order is the IconFont enumeration of src/props/icons.h.
MATERIAL_STYLES = [
    ('', 'material-icons.woff2', 'MaterialIcons-Regular.ttf'),
    ('_outlined', 'material-icons-outlined.woff2', 'MaterialIconsOutlined-Regular.ttf'),
    ('_rounded', 'material-icons-round.woff2', 'MaterialIconsRound-Regular.ttf'),
    ('_sharp', 'material-icons-sharp.woff2', 'MaterialIconsSharp-Regular.ttf'),
]
CUPERTINO_FONT_OUT = 'CupertinoIcons-Regular.ttf'
CUPERTINO_FONT_SLOT = 4

# Identifier forms of the catalogue names that begin with a digit (the Python side cannot
# name an attribute "10k").
NUMBER_WORDS = {
    '1': 'one', '2': 'two', '3': 'three', '4': 'four', '5': 'five', '6': 'six', '7': 'seven',
    '8': 'eight', '9': 'nine', '10': 'ten', '11': 'eleven', '12': 'twelve', '13': 'thirteen',
    '14': 'fourteen', '15': 'fifteen', '16': 'sixteen', '17': 'seventeen', '18': 'eighteen',
    '19': 'nineteen', '20': 'twenty', '21': 'twenty_one', '22': 'twenty_two',
    '23': 'twenty_three', '24': 'twenty_four', '30': 'thirty', '60': 'sixty',
}
WHOLE_NAME_FORMS = {
    '123': 'onetwothree', '360': 'threesixty', '3d_rotation': 'threed_rotation',
    'class': 'class_', 'try': 'try_sms_star', 'door_back': 'door_back_door',
    'door_front': 'door_front_door',
}

# The catalogue names one glyph after another product; this project gives it a neutral name
# that sorts into the same place (the index is what travels on the wire).
NEUTRAL_NAMES_BY_CODE_POINT = {0xE00B: 'flying_bird'}

# Differences between this catalogue release and the table the Python side enumerates,
# fixed by the table's telling rows: two aliases the filled style lacks here, and three
# glyphs of the filled style that the table does not have.
MATERIAL_EXTRA = {'': {'copy': 'content_copy', 'cut': 'content_cut'}}
MATERIAL_DROPPED = {'': {'goat', 'keyboard_command', 'keyboard_option'}}

# Icons drawn mirrored in right-to-left text.
MATERIAL_MIRRORED = set('''
arrow_back arrow_back_ios arrow_back_ios_new arrow_forward arrow_forward_ios arrow_left
arrow_right assignment assignment_return backspace battery_unknown call_made call_merge
call_missed call_missed_outgoing call_received call_split chevron_left chevron_right
chrome_reader_mode device_unknown dvr event_note featured_play_list featured_video first_page
format_indent_decrease format_indent_increase format_list_bulleted forward_to_inbox functions
help help_outline input keyboard_backspace keyboard_tab label label_important label_outline
last_page launch list live_help logout login mobile_screen_share multiline_chart navigate_before
navigate_next next_week note open_in_new playlist_add queue_music redo reply reply_all
screen_share send short_text show_chart sort star_half subject toc trending_down trending_flat
trending_up undo view_list view_quilt wrap_text
'''.split())

# The iOS-style table keeps the short names of the first iOS-style icon font next to the
# catalogue's names. The catalogue has no glyphs under these names, so each is drawn with the
# closest catalogue glyph.
CUPERTINO_LEGACY = {
    'add': 'plus', 'add_circled': 'plus_circle', 'add_circled_solid': 'plus_circle_fill',
    'back': 'chevron_left', 'battery_25_percent': 'battery_25',
    'battery_75_percent': 'battery_100', 'battery_charging': 'battery_100',
    'battery_empty': 'battery_0', 'battery_full': 'battery_100',
    'bell_solid': 'bell_fill', 'bluetooth': 'dot_radiowaves_left_right',
    'book_solid': 'book_fill', 'bookmark_solid': 'bookmark_fill',
    'brightness': 'sun_max', 'brightness_solid': 'sun_max_fill',
    'check_mark': 'checkmark', 'check_mark_circled': 'checkmark_circle',
    'check_mark_circled_solid': 'checkmark_circle_fill', 'circle_filled': 'circle_fill',
    'clear_circled': 'xmark_circle', 'clear_circled_solid': 'xmark_circle_fill',
    'clock_solid': 'clock_fill', 'delete': 'trash', 'delete_solid': 'trash_fill',
    'down_arrow': 'arrow_down', 'eye_solid': 'eye_fill', 'folder_open': 'folder',
    'folder_solid': 'folder_fill', 'gear_solid': 'gear_alt_fill', 'group': 'person_2',
    'group_solid': 'person_2_fill', 'heart_solid': 'heart_fill', 'home': 'house',
    'left_chevron': 'chevron_left', 'location_solid': 'location_fill', 'mail': 'envelope',
    'mail_solid': 'envelope_fill', 'mic_off': 'mic_slash', 'mic_solid': 'mic_fill',
    'minus_circled': 'minus_circle', 'news': 'doc_richtext', 'news_solid': 'doc_richtext',
    'padlock': 'lock', 'padlock_solid': 'lock_fill', 'pause_solid': 'pause_fill',
    'paw_solid': 'paw', 'pen': 'pencil', 'person_add': 'person_badge_plus',
    'person_add_solid': 'person_badge_plus_fill', 'person_solid': 'person_fill',
    'phone_solid': 'phone_fill', 'photo_camera': 'camera', 'photo_camera_solid': 'camera_fill',
    'play_arrow': 'play', 'play_arrow_solid': 'play_fill', 'plus_circled': 'plus_circle',
    'profile_circled': 'person_crop_circle', 'refresh': 'arrow_clockwise',
    'refresh_circled': 'arrow_clockwise_circle',
    'refresh_circled_solid': 'arrow_clockwise_circle_fill', 'refresh_thick': 'arrow_clockwise',
    'refresh_thin': 'arrow_clockwise', 'reply': 'arrowshape_turn_up_left',
    'reply_all': 'arrowshape_turn_up_left_2', 'reply_thick_solid': 'arrowshape_turn_up_left_fill',
    'restart': 'arrow_counterclockwise', 'right_chevron': 'chevron_right',
    'settings': 'gear_alt', 'settings_solid': 'gear_alt_fill', 'share': 'square_arrow_up',
    'share_solid': 'square_arrow_up_fill', 'share_up': 'square_arrow_up_on_square',
    'shopping_cart': 'cart', 'shuffle_medium': 'shuffle', 'shuffle_thick': 'shuffle',
    'switch_camera': 'camera_rotate', 'switch_camera_solid': 'camera_rotate_fill',
    'tag_solid': 'tag_fill', 'tags': 'tag', 'tags_solid': 'tag_fill', 'time': 'clock',
    'time_solid': 'clock_fill', 'train_style_one': 'tram_fill', 'train_style_two': 'tram_fill',
    'up_arrow': 'arrow_up', 'video_camera': 'videocam', 'video_camera_solid': 'videocam_fill',
    'volume_down': 'speaker_1', 'volume_mute': 'speaker', 'volume_off': 'speaker_slash',
    'volume_up': 'speaker_3',
}
CUPERTINO_MIRRORED = {'back', 'left_chevron', 'right_chevron', 'reply', 'reply_all',
                      'reply_thick_solid', 'chevron_back', 'chevron_forward'}


def ligatures(font):
    """Name -> glyph name for every ligature of the font spelled in ASCII."""
    cmap = font.getBestCmap()
    char_of = {glyph: chr(cp) for cp, glyph in cmap.items() if cp < 128}
    out = {}
    for lookup in font['GSUB'].table.LookupList.Lookup:
        for sub in lookup.SubTable:
            if lookup.LookupType == 7:
                sub = sub.ExtSubTable
            if getattr(sub, 'LookupType', 4) != 4 or not hasattr(sub, 'ligatures'):
                continue
            for first, ligs in sub.ligatures.items():
                for lig in ligs:
                    parts = [first] + list(lig.Component)
                    if all(p in char_of for p in parts):
                        out[''.join(char_of[p] for p in parts)] = lig.LigGlyph
    return out


def identifier(name):
    if name in WHOLE_NAME_FORMS:
        return WHOLE_NAME_FORMS[name]
    m = re.match(r'^(\d+)(.*)$', name)
    if m:
        rest = m.group(2)
        return NUMBER_WORDS[m.group(1)] + (rest if rest.startswith('_') else '_' + rest)
    return name


def byte_order(names):
    return sorted(names, key=lambda s: s.encode())


def material(npm_dir, fonts_out):
    from fontTools.ttLib import TTFont
    pkg = os.path.join(npm_dir, '@material-design-icons', 'font')
    entries = {}
    for slot, (suffix, src, dst) in enumerate(MATERIAL_STYLES):
        font = TTFont(os.path.join(pkg, src), recalcTimestamp=False)
        glyph_cp = {}
        for cp, glyph in font.getBestCmap().items():
            if cp >= 0xE000:
                glyph_cp.setdefault(glyph, cp)
        ligs = ligatures(font)
        for alias, target in MATERIAL_EXTRA.get(suffix, {}).items():
            ligs[alias] = ligs[target]
        for name, glyph in ligs.items():
            if name in MATERIAL_DROPPED.get(suffix, set()):
                continue
            cp = glyph_cp.get(glyph)
            if cp is None or cp > 0xFFFF:
                raise SystemExit('no BMP code point for %s%s' % (name, suffix))
            full = identifier(name) + suffix
            # Two catalogue names can meet in one identifier (a base name ending in
            # "_outlined" and the outlined style of the shorter name): one entry.
            entries.setdefault(full, (cp, slot, name in MATERIAL_MIRRORED))
        font.flavor = None
        font.save(os.path.join(fonts_out, dst))
    rows = []
    for n in byte_order(entries):
        cp, slot, mirror = entries[n]
        if cp in NEUTRAL_NAMES_BY_CODE_POINT:
            n = NEUTRAL_NAMES_BY_CODE_POINT[cp] + MATERIAL_STYLES[slot][0]
        rows.append((n, cp, slot, mirror))
    return rows


def cupertino(npm_dir, fonts_out):
    from fontTools.ttLib import TTFont
    pkg = os.path.join(npm_dir, 'framework7-icons')
    font = TTFont(os.path.join(pkg, 'fonts', 'Framework7Icons-Regular.ttf'), recalcTimestamp=False)
    ligs = ligatures(font)
    # The catalogue's glyphs are reached by ligature only; give each a private-use code
    # point so that a view can draw it as one character.
    code_of = {}
    for i, name in enumerate(byte_order(ligs)):
        code_of[name] = 0xE000 + i
    for table in font['cmap'].tables:
        if table.isUnicode():
            for name, cp in code_of.items():
                table.cmap[cp] = ligs[name]
    font.save(os.path.join(fonts_out, CUPERTINO_FONT_OUT))
    entries = {name: (code_of[name], CUPERTINO_FONT_SLOT, name in CUPERTINO_MIRRORED)
               for name in ligs}
    for legacy, target in CUPERTINO_LEGACY.items():
        if legacy not in entries:
            entries[legacy] = (code_of[target], CUPERTINO_FONT_SLOT, legacy in CUPERTINO_MIRRORED)
    return [(n,) + entries[n] for n in byte_order(entries)]


def write_table(path, symbol, rows, source):
    with open(path, 'w') as out:
        out.write('// Generated by tools/icons/generate_icon_tables.py from %s. Do not edit.\n'
                  '// Remake: /usr/bin/python3 tools/icons/generate_icon_tables.py NPM_DIR (see its header).\n'
                  % source)
        out.write('// The order is part of the wire protocol: an icon code carries the index.\n\n')
        out.write('#include "props/icons.h"\n\n')
        out.write('extern const IconGlyph %s[] = {\n' % symbol)
        for name, cp, slot, mirror in rows:
            out.write('    {"%s", 0x%04X, %d, %s},\n' % (name, cp, slot, 'true' if mirror else 'false'))
        out.write('};\n')
        out.write('extern const int %sSize = %d;\n' % (symbol, len(rows)))


def write_names(path, rows):
    # The same order as plain text, for the Python side to compute codes from.
    with open(path, 'w') as out:
        out.write(''.join(name + '\n' for name, _cp, _slot, _mirror in rows))


PYTHON_ICONS_TEXT = '''# Generated by tools/icons/generate_icon_tables.py from the client's icon tables. Do not edit.
"""Icons by name: ``vorn.Icons.ADD`` and ``vorn.CupertinoIcons.ADD`` are the codes the client
draws (the icon set in bits 16-23, the index in its table in bits 0-15). An icon property also
takes a Material icon's name as text (``icon="add"``).

The names are kept as one text per table (quick to load); icons.pyi lists them for editors.
"""

from typing import Optional

__all__ = ["Icons", "CupertinoIcons", "icon_code"]

_MATERIAL = """
%s
"""

_CUPERTINO = """
%s
"""


class Icons:
    """Material icons."""


class CupertinoIcons:
    """iOS-style icons."""


for _table, _names, _set in ((Icons, _MATERIAL, %d), (CupertinoIcons, _CUPERTINO, %d)):
    for _index, _name in enumerate(_names.split()):
        setattr(_table, _name.upper(), _set << 16 | _index)


def icon_code(name: str) -> Optional[int]:
    """The code of the Material icon with this name ("add", "ADD"), or None."""
    code = getattr(Icons, name.upper(), None) if name.isidentifier() else None
    return code if isinstance(code, int) else None
'''


def table_names(path):
    """The names of a committed C++ table, in table order."""
    with open(path) as table:
        return re.findall(r'^    \{"([a-z0-9_]+)", 0x', table.read(), re.M)


def _wrapped(names):
    lines, line = [], ''
    for name in names:
        if line and len(line) + len(name) + 1 > 100:
            lines.append(line)
            line = ''
        line = (line + ' ' + name).strip()
    return '\n'.join(lines + [line])


def write_python(path, material_names, cupertino_names):
    with open(path, 'w') as out:
        out.write(PYTHON_ICONS_TEXT % (_wrapped(material_names), _wrapped(cupertino_names),
                                       MATERIAL_SET, CUPERTINO_SET))
    with open(path + 'i', 'w') as stub:
        stub.write('# Generated by tools/icons/generate_icon_tables.py. Do not edit.\n'
                   'from typing import Optional\n\n')
        for cls, names in (('Icons', material_names), ('CupertinoIcons', cupertino_names)):
            stub.write('\nclass %s:\n' % cls)
            stub.write(''.join('    %s: int\n' % n.upper() for n in names))
            stub.write('\n')
        stub.write('\ndef icon_code(name: str) -> Optional[int]: ...\n')


def main():
    if sys.argv[1:] == ['--python']:
        write_python(PYTHON_ICONS, table_names(MATERIAL_TABLE), table_names(CUPERTINO_TABLE))
        return
    npm_dir = sys.argv[1] if len(sys.argv) > 1 else '/tmp/icons-npm/node_modules'
    fonts_out = os.path.join(REPO, 'resources', 'fonts')
    os.makedirs(fonts_out, exist_ok=True)
    mat = material(npm_dir, fonts_out)
    cup = cupertino(npm_dir, fonts_out)
    write_table(MATERIAL_TABLE, 'kMaterialIconTable', mat, '@material-design-icons/font 0.14.15')
    write_table(CUPERTINO_TABLE, 'kCupertinoIconTable', cup, 'framework7-icons 4.0.2 and the legacy short names')
    here = os.path.dirname(os.path.abspath(__file__))
    write_names(os.path.join(here, 'material_icon_names.txt'), mat)
    write_names(os.path.join(here, 'cupertino_icon_names.txt'), cup)
    write_python(PYTHON_ICONS, [row[0] for row in mat], [row[0] for row in cup])
    print('material', len(mat), 'cupertino', len(cup))


if __name__ == '__main__':
    main()
