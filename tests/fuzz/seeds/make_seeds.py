#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: small files of tests/data and of the build's data folder
(copied or cut down), and short hand-made inputs, among them truncated and lying ones.

    tests/fuzz/seeds/make_seeds.py build/asan/data

Each seed is written under seeds/<target>/; the script rewrites only the seeds it makes, so seeds kept
from fuzzing findings stay."""
import gzip
import io
import os
import struct
import sys
import tarfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.normpath(os.path.join(HERE, '..', '..', 'data'))
DATA = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', '..', '..', 'build', 'asan', 'data')


def put(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def read(*parts):
    with open(os.path.join(*parts), 'rb') as f:
        return f.read()


def utf16_file(text):
    return b'\xff\xfe' + text.replace('\n', '\r\n').encode('utf-16-le')


# ---- XML ----
small_xml = ['empty.gpx', 'bigtime.gpx', 'grapheme.gpx', 'multiple-links.gpx', 'Placemark-Track-1.kml',
             'lowrance-utf16-test.gpx', 'dop-test.gpx', 'metadata.gpx']
hand_xml = {
    'entities.xml': '<a t="&lt;&#65;&#x42;&amp;&quot;">x &gt; y &#233; &bogus; &#99999999999;</a>',
    'cdata_comment.xml': '<?xml version="1.0"?><!-- c > d --><a><![CDATA[<not>a tag]]><b/><!DOCTYPE x></a>',
    'latin1.xml': b'<?xml version="1.0" encoding="ISO-8859-1"?><a n="\xe9">\xf1</a>',
    'unclosed.xml': '<a><b c="1"><d>text',
    'mismatch.xml': '<a><b></c></a>',
    'deep.xml': '<a>' * 1100 + '</a>' * 1100,
    'mixed.xml': '<a>one<b/>two<c>three</c>four</a>',
    'attr_noquote.xml': '<a b=1 c = "2"/>',
    'bom_utf8.xml': b'\xef\xbb\xbf<a>\xc3\xa9</a>',
    'pi_inside.xml': '<a><?pi x?>t</a>',
}
for name in small_xml:
    # The samples shared with the exchange tests are kept once, in tests/data/exchange.
    folder = 'xml' if os.path.exists(os.path.join(TESTS, 'xml', name)) else 'exchange'
    for target in ('xml_memory', 'xml_file'):
        put(target, name, read(TESTS, folder, name))
for name, data in hand_xml.items():
    for target in ('xml_memory', 'xml_file'):
        put(target, name, data)
put('xml_file', 'utf16.xml', utf16_file('<?xml version="1.0" encoding="UTF-16"?><a b="c">d</a>'))

# ---- BMP ----
for name in ['pal4.bmp', 'pal8.bmp', 'rgb24.bmp', 'rgb565.bmp', 'os2.bmp']:
    put('bmp', name, read(TESTS, 'bitmaps', name))
rgb24 = read(TESTS, 'bitmaps', 'rgb24.bmp')
put('bmp', 'truncated.bmp', rgb24[:60])
put('bmp', 'huge_width.bmp', rgb24[:18] + struct.pack('<i', 0x7FFFFFFF) + rgb24[22:])
put('bmp', 'negative_height.bmp', rgb24[:22] + struct.pack('<i', -5) + rgb24[26:])
put('bmp', 'offset_past_end.bmp', rgb24[:10] + struct.pack('<I', 1 << 30) + rgb24[14:])
pal8 = read(TESTS, 'bitmaps', 'pal8.bmp')
put('bmp', 'colours_lie.bmp', pal8[:46] + struct.pack('<I', 100000) + pal8[50:])


# ---- QBMP ----
def qbmp(version, width, height, bits, pixels, plane=None, text=None, premultiplied=1):
    out = b'Orvandal Bitmap file' + struct.pack('<hiiii', version, width, height, bits, 8 if plane else 0)
    out += struct.pack('<hh', 656, 1)
    if version >= 2:
        out += struct.pack('<i', len(text) + 1 if text is not None else 0)
    if version >= 3:
        out += bytes([premultiplied])
    packed = zlib.compress(pixels)
    out += struct.pack('<ii', len(pixels), len(packed)) + packed
    if plane:
        packed = zlib.compress(plane)
        out += struct.pack('<ii', len(plane), len(packed)) + packed
    if version >= 2 and text is not None:
        out += text.encode() + b'\0'
    return out


rows16 = bytes(range(3 * 2 * 2)) + bytes(4)  # 3 x 2 pixels of 16 bits, rows padded to 8 bytes
put('qbmp', 'v1_16bit.qbmp', qbmp(1, 3, 2, 16, bytes(16)))
put('qbmp', 'v2_text.qbmp', qbmp(2, 3, -2, 24, bytes(range(24)), text='symbol atlas'))
put('qbmp', 'v3_plane.qbmp', qbmp(3, 2, 2, 32, bytes(range(16)), plane=bytes([0, 80, 160, 255]), text='',
                                   premultiplied=0))
put('qbmp', 'v2_8bit.qbmp', qbmp(2, 4, 4, 8, bytes(16)))
good = qbmp(2, 3, 2, 24, bytes(range(24)))
put('qbmp', 'truncated.qbmp', good[:50])
put('qbmp', 'size_lie.qbmp', good[:46] + struct.pack('<i', 1 << 28) + good[50:])
put('qbmp', 'bomb.qbmp', qbmp(1, 4000, 4000, 8, bytes(4000 * 4000))[:200])


# ---- Images: GIF, PNG, JPEG, SVG ----
IMAGES = os.path.join(TESTS, 'images')
for name in ['c2.gif', 'c16.gif', 'interlaced5.gif', 'transparent16.gif', 'animated.gif', 'local_tables.gif']:
    put('gif', name, read(IMAGES, 'gif', name))
c16 = read(IMAGES, 'gif', 'c16.gif')
put('gif', 'truncated.gif', c16[:len(c16) // 2])
put('gif', 'lying_size.gif', c16[:6] + struct.pack('<HH', 60000, 60000) + c16[10:])


def gif_codes(min_size, codes):
    """LZW codes (value, bits) packed least significant bit first into one sub-block and a terminator."""
    acc, bits, out = 0, 0, bytearray()
    for code, size in codes:
        acc |= code << bits
        bits += size
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc & 0xFF)
    return bytes([min_size, len(out)]) + bytes(out) + b'\0'


head = b'GIF89a' + struct.pack('<HHBBB', 10, 10, 0x81, 0, 0) + bytes(range(12))
desc = b',' + struct.pack('<HHHHB', 0, 0, 10, 10, 0)
put('gif', 'code_loop.gif', head + desc + gif_codes(2, [(4, 3), (0, 3), (7, 3), (7, 3), (7, 4), (7, 4), (5, 4)]) + b';')
put('gif', 'interlaced_stray.gif', head + b'x' + b',' + struct.pack('<HHHHB', 0, 0, 3, 5, 0x40) +
    gif_codes(2, [(4, 3), (1, 3), (2, 3), (3, 3), (5, 3)]) + b';')

for name in ['palette.png', 'grey2.png', 'grey_alpha.png', 'rgba.png', 'rgb16.png', 'interlaced.png']:
    put('png', name, read(IMAGES, 'png', name))
rgb = read(IMAGES, 'png', 'rgb.png')
put('png', 'truncated.png', rgb[:len(rgb) // 2])
ihdr = rgb[12:16] + struct.pack('>II', 60000, 60000) + rgb[24:29]
put('png', 'lying_size.png', rgb[:12] + ihdr + struct.pack('>I', zlib.crc32(ihdr)) + rgb[33:])

for name in ['baseline.jpg', 'progressive.jpg', 'grey.jpg']:
    put('jpeg', name, read(IMAGES, 'jpeg', name))
base = read(IMAGES, 'jpeg', 'baseline.jpg')
put('jpeg', 'truncated.jpg', base[:len(base) // 2])
sof = base.index(b'\xff\xc0')
put('jpeg', 'lying_size.jpg', base[:sof + 5] + struct.pack('>HH', 8000, 8000) + base[sof + 9:])

for name in ['symbol.svg', 'external.svg']:
    put('svg', name, read(IMAGES, 'svg', name))
put('svg', 'huge.svg', "<svg xmlns='http://www.w3.org/2000/svg' width='1e30' height='7'><rect width='4' height='4'/></svg>")
put('svg', 'cut.svg', read(IMAGES, 'svg', 'symbol.svg')[:150])

# ---- EXIF ----
def app1(jpeg):
    """The content of the first Exif APP1 segment (after its length) and the bytes up to its end."""
    at = 2
    while at + 4 <= len(jpeg) and jpeg[at] == 0xFF:
        marker, length = jpeg[at + 1], struct.unpack('>H', jpeg[at + 2:at + 4])[0]
        if marker == 0xE1 and jpeg[at + 4:at + 10] == b'Exif\0\0':
            return jpeg[at + 4:at + 2 + length], jpeg[:at + 2 + length]
        at += 2 + length
    return None, None


for name in ['IMG_2065.JPG', 'kodak-dc210.jpg', 'ricoh-rdc5300.jpg']:
    segment, head = app1(read(TESTS, 'bitmaps', name))
    base = os.path.splitext(name)[0].lower()
    put('exif', base + '.segment', segment)
    put('exif', base + '_head.jpg', head + b'\xff\xd9')
seg, _ = app1(read(TESTS, 'bitmaps', 'IMG_2065.JPG'))
put('exif', 'truncated.segment', seg[:40])
put('exif', 'bad_offset.segment', seg[:10] + struct.pack('<I', 0xFFFFFFF0) + seg[14:])
# ---- Photos: a real photo whole and cut short, and a small picture whose frame header claims 60000 x 60000.
img = read(TESTS, 'bitmaps', 'IMG_2065.JPG')
put('photo', 'img_2065.jpg', img)
put('photo', 'img_2065_cut.jpg', img[:9000])
small = read(HERE, 'photo', 'small.jpg')  # convert -size 64x48 gradient:green-yellow -quality 50 small.jpg
at = next(i for i in range(2, len(small) - 9) if small[i] == 0xFF and small[i + 1] in (0xC0, 0xC2))
put('photo', 'huge_header.jpg', small[:at + 5] + struct.pack('>HH', 60000, 60000) + small[at + 9:])
put('exif', 'big_endian_tiny.segment', b'Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0')

# ---- Zip archives ----
for name in ['list_files.zip', 'absolute.zip', 'escape.zip']:
    for target in ('zip_member', 'zip_extract'):
        put(target, name, read(TESTS, 'zip' if name != 'list_files.zip' else 'projections', name))


def make_zip(entries, compression=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', compression) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))  # fixed: the same bytes every run
            info.compress_type = compression
            z.writestr(info, data)
    return buf.getvalue()


stored = make_zip([('a.txt', 'stored bytes ' * 20), ('Sub/B.TXT', 'second')], zipfile.ZIP_STORED)
deflated = make_zip([('folder/', ''), ('folder/x.gpx', '<gpx/>' * 50), ('y.txt', 'y')])
for target in ('zip_member', 'zip_extract'):
    put(target, 'stored.zip', stored)
    put(target, 'deflated.zip', deflated)
    put(target, 'truncated.zip', deflated[:len(deflated) // 2])
    put(target, 'dot_dot.zip', make_zip([('../../up.txt', 'x'), ('a/../../b.txt', 'y'), ('/abs.txt', 'z')]))
    # A member that claims a large uncompressed size.
    lie = bytearray(stored)
    at = lie.find(b'PK\x01\x02')
    struct.pack_into('<I', lie, at + 24, 0x7FFFFFF0)
    put(target, 'size_lie.zip', bytes(lie))


# ---- tar.gz ----
def make_targz(members):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode='w', format=tarfile.GNU_FORMAT) as t:
        for info, data in members:
            info.mtime = 1577836800
            t.addfile(info, io.BytesIO(data) if data is not None else None)
    return gzip.compress(buf.getvalue(), mtime=0)


def tar_file(name, data):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    return info, data


link = tarfile.TarInfo('link')
link.type = tarfile.SYMTYPE
link.linkname = '/etc/passwd'
folder = tarfile.TarInfo('dir')
folder.type = tarfile.DIRTYPE
put('targz', 'sample.tar.gz', read(TESTS, 'zip', 'sample.tar.gz'))
put('targz', 'members.tar.gz', make_targz([tar_file('a.txt', b'a'), tar_file('sub/b.txt', b'bb'), (folder, None)]))
put('targz', 'escape.tar.gz', make_targz([tar_file('../../up.txt', b'x'), tar_file('/abs.txt', b'y'), (link, None)]))
put('targz', 'long_name.tar.gz', make_targz([tar_file('d/' * 60 + 'f.txt', b'long')]))
put('targz', 'truncated.tar.gz', make_targz([tar_file('a.txt', b'a' * 5000)])[:60])
put('targz', 'not_gzip.tar.gz', b'plain text, not gzip')


# ---- Pack files ----
def make_pack(members):
    out = bytearray(b'Orvandal File Packet file\0' + struct.pack('<iq', 1, 0))
    offsets = []
    for name, data in members:
        offsets.append(len(out))
        out += struct.pack('<qi', len(data), len(name)) + name.encode() + data
    index = len(out)
    struct.pack_into('<q', out, 30, index)
    out += struct.pack('<Ii', 0x5234AABB, len(members))
    for (name, data), off in zip(members, offsets):
        out += struct.pack('<H', len(name)) + name.encode() + b'\0' + struct.pack('<qq', off, len(data))
    return bytes(out), index


pack, index = make_pack([('skin.xml', b'<skin/>'), ('pages/main.qpage', b'main page bytes'), ('Bitmap.bmp', b'BM')])
put('pack_file', 'three.pack', pack)
put('pack_file', 'empty.pack', make_pack([])[0])
put('pack_file', 'truncated.pack', pack[:index + 20])
lie = bytearray(pack)
struct.pack_into('<i', lie, index + 4, 0x7FFFFFFF)
put('pack_file', 'count_lie.pack', bytes(lie))
lie = bytearray(pack)
struct.pack_into('<q', lie, 38 + 0, 1 << 40)  # the first record's data size
put('pack_file', 'record_size_lie.pack', bytes(lie))
put('pack_file', 'version2.pack', pack[:26] + struct.pack('<i', 2) + pack[30:])

# ---- Language file and cache ----
shipped = read(DATA, 'idioma.def').decode('utf-16')
head = shipped[:shipped.index('[Macros]')]
put('language_file', 'shipped_head.def', b'\xff\xfe' + head.encode('utf-16-le'))
small = ('[Idiomas]\n"English|en|65001|1|1|@ABC"\n"Español|es|65001|1|0"\nFINIDIOMA\n'
         '[Windows]\nnumero=3\n0=\n"&OK"\n"&Aceptar"\nFINIDIOMA\n1=\n"<1/one><//other>"\n"VOID"\nFINIDIOMA\n'
         '2=\n"a\\\\b \\; c"\nFINIDIOMA\n[Printer]\nnumero=1\n0=\n"P"\nFINIDIOMA\n')
put('language_file', 'small.def', utf16_file(small))
put('language_file', 'no_bom.def', small.encode('utf-16-le'))
put('language_file', 'count_lie.def', utf16_file(small.replace('numero=3', 'numero=65535')))
put('language_file', 'no_end.def', utf16_file(small.replace('FINIDIOMA\n1=', '1=')))
put('language_file', 'truncated.def', utf16_file(small)[:120])


def counted(text):
    data = text.encode('utf-8')
    return struct.pack('<H', len(data)) + data + b'\0'


def cache(sections, keyboards='', flags=0, codepage=65001):
    out = struct.pack('<8I', 254, 0, 0, 0, 0, 4, codepage, len(sections)) + counted(keyboards)
    out += struct.pack('<I', flags)
    for texts in sections:
        out += struct.pack('<H', len(texts)) + b''.join(counted(t) for t in texts) + struct.pack('<H', 0xFFFF)
    return out + counted('3.141592')


good = cache([['English', 'Español'], ['&OK', 'one', ''], ['P']], '@ABC', 2)
put('language_cache', 'three.fst', good)
put('language_cache', 'empty_sections.fst', cache([[], [], []]))
put('language_cache', 'truncated.fst', good[:len(good) - 5])
put('language_cache', 'length_lie.fst', good[:37] + struct.pack('<H', 0x7FFF) + good[39:])
put('language_cache', 'wrong_mark.fst', b'\xfd' + good[1:])
put('language_cache', 'two_sections.fst', cache([['a'], ['b']]))
put('language_cache', 'odd_codepage.fst', cache([['a'], ['b'], ['c']], codepage=12345))

# ---- Ini files (user text, a zero byte, default text) ----
put('ini', 'gps.ini', read(TESTS, 'ini', 'gps.ini') + b'\0' + read(TESTS, 'ini', 'gps.default'))
put('ini', 'user_only.ini', read(TESTS, 'ini', 'gps.ini'))
put('ini', 'odd_lines.ini', '[A]\r\nk=1\n\n\n\n\n\n[a]\nk=2\n=x\n k=3\n[B\nkey  =  spaced\n;c=d\n[]\n=\n')
put('ini', 'bom.ini', b'\xef\xbb\xbf[S]\nk=v\n\0[S]\nd=default\n')
put('ini', 'utf16.ini', utf16_file('[S]\nk=v\n'))

# ---- Datum tables ----
datums = read(DATA, 'datumsb.dat')
put('datums', 'datumsb.dat', datums)
put('datums', 'datumsbp.dat', read(DATA, 'datumsbp.dat'))
put('datums', 'truncated.dat', datums[:100])
put('datums', 'count_lie.dat', datums[:4] + struct.pack('<i', 1000) + datums[8:200])
put('datums', 'version4.dat', struct.pack('<ii', 4, 0))
put('datums', 'zero_flattening.dat', struct.pack('<ii', 3, 2) + (counted('Zero') + struct.pack('<i5d', 1, 0, 0, 0, 0, 0)
                                     + counted('') + counted('')) * 2)

# ---- Projection texts (first byte: which reader) ----
projection = {
    'imp_utm.txt': b'\0' + b'1,UTM,31,1,',
    'imp_lambert.txt': b'\0' + b'6,Lambert Conformal Conic 2SP,3.00000000,46.50000000,44.00000000,49.00000000,'
                       b'700000.00000000,6600000.00000000,|Meters,Meters,1,10,20',
    'imp_numeric.txt': b'\0' + b'2',
    'imp_bad.txt': b'\0' + b'7,Transverse Mercator,nan,1e308,-1e308,',
    'imp_ecef.txt': b'\0' + b'23',  # written back as "23,ECEF,", which the list does not hold by name
    'imp_ecef_named.txt': b'\0' + b'24,ECEF,',
    'dem_zone_overflow.txt': b'\3' + b'MGA155555555555555555555',  # a zone number no int holds
    'datos.txt': b'\1' + b'VERSION=1\r\nPROJECTION=Lambert Conformal Conic 2SP\r\nNAME=Mine\r\nLON_ORIGIN=3\r\n'
                 b'LAT_ORIGIN=46.5\r\nLAT1=44\r\nLAT2=49\r\nFN=6600000\r\nFE=700000\r\nSCALE_FACTOR=1\r\nUNIT=FEET\r\n',
    'datos_bad.txt': b'\1' + b'VERSION=2\r\n',
    'map.txt': b'\2' + b'Map Projection,Lambert Conformal Conic,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\n'
               b'Projection Setup,46.5,3,1,700000,6600000,44,49,,,',
    'ecw.txt': b'\3' + b'MERCATOR',
    'dem.txt': b'\3' + b'UTM!',
    'prj.txt': b'\4' + b'Projection\tUTM\r\nDatum\tWGS 84\r\nZone\t31\r\nXshift 10\r\nYshift\t20\r\n',
    'prj_def.txt': b'\4' + b'Projection  1,UTM,30,1,\r\nDatum  European 1950\r\n',
    'tm.txt': b'\5' + b'VERSION=1\r\nPROJECTION=TM\r\nNAME=My TM\r\nLON_ORIGIN=3\r\nLAT_ORIGIN=0\r\n'
              b'SCALE_FACTOR=0.9996\r\nFN=0\r\nFE=500000\r\n',
}
for name, data in projection.items():
    put('projection', name, data)

# ---- Series (first byte: sign flag and use; two bytes of count) ----
put('series', 'block_8.bin', b'\0\x07\0' + bytes(range(64)))
put('series', 'block_signed.bin', b'\x80\x20\0' + bytes([0x5A, 0xA5] * 40))
put('series', 'block_short.bin', b'\0\xff\x0f\x01')
for algorithm in range(8):
    values = struct.pack('<16i', *[(i * 37 - 200) * (1 if algorithm != 7 else 0) for i in range(16)])
    put('series', 'roundtrip_%d.bin' % algorithm, bytes([1 | (algorithm << 1) | 0x80, 15, 0]) + values)

# ---- Time and number texts ----
for i, t in enumerate(['2009-07-04T08:05:03Z', '2007-02-30T25:61:99Z', '1999-12-31 23:59:59', '31/12/2010',
                       '11/25/2010', '04-JUL-2009 08:05:03', '-12:30:15.5', '99999999999999999999', '-0.5',
                       '  41,5', '12.34.56', '2012-02-29T00:00:60Z', '99999999999999989:99']):
    put('time_text', 'text%02d.txt' % i, t)

# ---- Coordinate texts ----
degree = '\u00ba'
for i, t in enumerate(['41' + degree + "23'45.6\"N", ' 2.5 w ', '45.9814811gr N', 'A,41.38000000' + degree + 'N,'
                       '2.17000000' + degree + 'E', '31T,430000,4580000', '4130000N00215000W', '0512345S17959999E',
                       '31TEF1234512345', '60XZZ9999999999', '31', '430000.5,4580000,31', 'M,1,2',
                       '9999999999N99999999999E', '56HLH3436850948', '4qfj12345678', '01CDM4186716915',
                       '14XMU8249628321', '60PZV1234599999']):
    put('coord_text', 'coord%02d.txt' % i, t)

# ---- Folder macros (data folders, map folders, speed-camera folder, POI folder, one a line; the name) ----
for i, t in enumerate(['/srv/gps/Data/;/srv/gps/B\n/srv/maps\n\n\n$(OrvandalTracks)/a.trk',
                       '/srv/gps/Data\n/srv/maps\n\n\n/srv/gps/Data/sub/../t.trk',
                       '/srv/d\n/srv/maps/Maps\n\n\n/srv/maps/Maps2/x.rmap',
                       '\n\n\n\n$(OrvandalData)/../../etc/passwd',
                       '/a/../b\n\n\n\n$(OrvandalWpts)/x$(OrvandalWpts)/y',
                       '/srv/d\\win\n\n\n\n\\srv\\d\\win\\a.gpx',
                       '.\n.\n.\n.\n$(Orvandal)/SarvikData/Data/x.trk',
                       '/srv/d\n\n/srv/cams\n/srv/pois\n$(OrvandalPOIs)\\p.csv',
                       '/\n/\n\n\n/srv/x']):
    put('folder_macros', 'name%02d.txt' % i, t)

# ---- Rich text ----
put('rich_text', 'page.html', '<html><body><p>One <b>two</b><br/>three &amp; <a href="x">link</a>'
                              '<img src="a.png" width="40" height="30" align="left"/></p></body></html>')
put('rich_text', 'chat_link.txt', 'see http://example.org/a\\b now')
put('rich_text', 'chat_marker.txt', '\\rorarazudodir;\\b;bold? www.example.org')
put('rich_text', 'broken.html', '<p><b>unclosed <i>tags</p>')
put('rich_text', 'plain.txt', 'no link here, just text')

# ---- Ciphers (first byte: algorithm; key, a line feed, the text) ----
algorithms = ['ZVK7', 'MD5', 'crypt23', 'NSM', 'TwoFish', 'TwoFishHexa', 'TwoFishBase64', 'ZipTwoFishBase64',
              'ZipTwoFishHexa']
for i, line in enumerate(read(TESTS, 'ciphers', 'cipher_texts.txt').decode().splitlines()[:12]):
    parts = line.split()
    if len(parts) < 4 or parts[0] not in algorithms:
        continue
    key = bytes.fromhex(parts[1]) if parts[1] != '-' else b''
    put('cipher', 'line%02d.txt' % i, bytes([algorithms.index(parts[0])]) + key + b'\n' + parts[3].encode())
for i, name in enumerate(algorithms):
    put('cipher', 'plain_%s.txt' % name, bytes([i]) + b'key\nsome plain text to encipher')
put('cipher', 'bad_base64.txt', bytes([6]) + b'key\n!!!=')
put('cipher', 'odd_hex.txt', bytes([4]) + b'key\nABC')

# ---- Code page tables ----
for cp in ('1252', '1256', '1255'):
    put('codepages', 'codepage%s.dat' % cp, read(DATA, 'symbols', 'codepages', 'codepage%s.dat' % cp))
table = read(DATA, 'symbols', 'codepages', 'codepage1252.dat')
put('codepages', 'truncated.dat', table[:200])
put('codepages', 'version3.dat', table[:31] + struct.pack('<I', 3) + table[35:])
put('codepages', 'blocks_lie.dat', table[:31] + struct.pack('<I', 2) + table[35:51] + struct.pack('<I', 99) +
    table[55:])

# ---- Time-zone tables ----
zones = read(DATA, 'timezones.dat')
put('time_zones', 'three.dat', zones[:3 * 1580])
put('time_zones', 'partial.dat', zones[:1580 + 700])
rec = bytearray(zones[:1580])
struct.pack_into('<i', rec, 512, 0x7FFFFFFF)
struct.pack_into('<8H', rec, 1028, 0, 13, 9, 9, 25, 61, 61, 1000)
struct.pack_into('<8H', rec, 1560, 0xFFFF, 2, 0, 5, 2, 0, 0, 0)
struct.pack_into('<i', rec, 1576, -0x80000000)
put('time_zones', 'lying.dat', bytes(rec))

# ---- 3D models: 3DI, VRML and KML ----
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
for name in ['TrianguloNav_3.3di', 'TrianguloNav_3_GREEN.3di']:
    put('model_3di', name, read(SOURCE, 'data', name))
put('model_3di', 'meshes.3di',
    'COLOR=(200,60,40)\nXTRUSION=[0,0,0]|[0,0,0]:[1,0,0]:[1,1,0]:[0,0,0]|[0,0,0]:1:[0,0,1]:0.25:[0,0,2]:1\n'
    'REVOLUTION=[0,0,0]|[0,0,1]|[1,0,0]:[0.5,0,1]\nPUSHTURN=[0,0,1]|45\nCONE=[0,0,0]:[0,0,1]:1:0\nPOP\n')
put('model_3di', 'errors.3di',
    'POP\nCOLOR=255,0,0\n#define A=1=2\nTRIANGLE=[0,0,0]:[1,0,0]\nPRISM=[0,0,0]:[1,2,3]:\nFOO\n')
put('model_3di', 'macros.3di',
    '#define M0=1234567890\n' + ''.join('#define M%d=M%d M%d\n' % (i, i - 1, i - 1) for i in range(1, 12)) +
    'SCALE=M11\nPUSHTRANS=[1,0,0]\nPUSHTRANS=[1,0,0]\nPOP\n')
for name in ['triangle.wrl', 'cube.wrl', 'scene.wrl']:
    put('model_vrml', name, read(TESTS, 'models', name))
put('model_vrml', 'broken.wrl', '#VRML V2.0 utf8\nShape {\ngeometry X {\n[\n}\n}\n]\nWorldInfo {\n} x\n')
put('model_vrml', 'lists.wrl',
    '#VRML\nShape {\ngeometry X {\ncoord C {\npoint [ 1 2 3 4 5 6 7 ]\n}\ntexCoord T {\npoint [ 0,0 1 ]\n}\n}\n}\n')
put('model_kml', 'model.kml', '<?xml version="1.0"?><kml><Placemark/></kml>\n')

# ---- Symbol packs: the shipped strip and zip, strips whose descriptions lie ----
put('symbol_pack', 'strip.qbmp', read(DATA, 'symbols', 'orvandal.qbmp'))
put('symbol_pack', 'pack.zip', read(DATA, 'symbols', 'orvandal.zip'))
icons3x2 = bytes(range(8 * 2 * 2))  # two icons of 3 x 2 pixels of 16 bits, one below the other, rows of 8 bytes
plane3x2 = bytes([0, 255, 0, 0] * 4)
put('symbol_pack', 'odd_width.qbmp', qbmp(3, 3, -4, 16, icons3x2, plane=plane3x2, text='1|p|3|2|a.png|b.png'))
put('symbol_pack', 'too_many.qbmp', qbmp(3, 3, -4, 16, icons3x2, text='1|p|3|2|a|b|c|d|e'))
put('symbol_pack', 'too_wide.qbmp', qbmp(3, 3, -4, 16, icons3x2, text='1|p|9|2|a'))
put('symbol_pack', 'three_words.qbmp', qbmp(3, 3, -4, 16, icons3x2, text='1|p|3'))
put('symbol_pack', 'huge_size.qbmp', qbmp(3, 3, -4, 16, icons3x2, text='1|p|2147483647|2147483647|a'))
put('symbol_pack', 'members.zip', make_zip([('a.bmp', read(TESTS, 'bitmaps', 'rgb24.bmp')), ('sub/', ''),
                                           ('junk.png', b'\x89PNG\r\n\x1a\n' + bytes(20)), ('b.bmp', b'BM' + bytes(10))]))

# ---- Exchange formats: GPX, KML, TCX and IGC samples, cut and hand-made ones ----
EXCHANGE = os.path.join(TESTS, 'exchange')
route = read(EXCHANGE, 'route.gpx')
put('gpx', 'route.gpx', route)
put('gpx', 'truncated.gpx', route[:len(route) // 2])
put('gpx', 'mixed.gpx', '<gpx><wpt lat="1" lon="2"><ele>3</ele><time>2012-05-01T10:00:00.5+02:00</time>'
    '<extensions><a>b</a></extensions></wpt><rte><rtept lat="91" lon="0"/><rtept lat="-1" lon="-2"/></rte>'
    '<trk><trkseg><trkpt lat="1e999" lon="1"/></trkseg><trkseg><trkpt lat="0" lon="0"><time>x</time>'
    '</trkpt></trkseg></trk></gpx>')
put('gpx', 'prefixed.gpx', '<g:gpx xmlns:g="urn:g"><g:wpt lat="-0" lon="179.9999999999"/></g:gpx>')
put('kml', 'track.kml', read(EXCHANGE, 'Placemark-Track-1.kml'))
put('kml', 'points.kml', read(EXCHANGE, 'kml-points.kml'))
put('kml', 'gxtrack.kml', '<kml><Document><Folder><Placemark><name>t</name><MultiGeometry><gx:Track>'
    '<when>2010-05-28T02:02:09Z</when><when>bad</when><gx:coord>-122.2 37.3 156</gx:coord>'
    '<gx:coord>1 2</gx:coord><gx:coord>x</gx:coord></gx:Track><LineString><coordinates>1,2 3,4,5 ,, 9'
    '</coordinates></LineString><Point><coordinates>200,1</coordinates></Point></MultiGeometry>'
    '</Placemark></Folder></Document></kml>')
XML = os.path.join(TESTS, 'xml')
realtime = read(XML, 'realtime.kml')
put('kml_walk', 'realtime.kml', realtime)
put('kml_walk', 'realtime_cut.kml', realtime[:len(realtime) // 3])
put('kml_walk', 'commented_icon.kml', read(XML, 'commented_icon.kml'))
put('kml_walk', 'shapes.kml', '<kml><Document><Style id="s"><LineStyle><color>ff0000ff</color><width>1e99</width>'
    '</LineStyle><IconStyle><Icon>pin.png</Icon></IconStyle></Style><StyleMap id="m"/><Placemark><styleUrl>#s'
    '</styleUrl><Metadata><FsInfo time_of_first_point="2020-01-01T00:00:00.250Z" SecondsFromTimeOfFirstPoint='
    '"0 1 x 1e308"/></Metadata><Polygon id="p"><outerBoundaryIs><LinearRing><coordinates/></LinearRing>'
    '</outerBoundaryIs></Polygon><MultiGeometry><LineString><coordinates>1,2 1e999,nan</coordinates></LineString>'
    '<Polygon><outerBoundaryIs><LinearRing><coordinates>1,1 2,2 1,1</coordinates></LinearRing></outerBoundaryIs>'
    '</Polygon></MultiGeometry></Placemark><Placemark><styleUrl>#m</styleUrl><description>' + 'd' * 60 +
    '</description><Point><coordinates>1</coordinates><coordinates>,</coordinates></Point></Placemark>'
    '</Document></kml>')
put('kml_walk', 'links.kml', '<kml><Folder><name>f</name><NetworkLink><Link><href>in.kml</href></Link></NetworkLink>'
    '<NetworkLink><Url><href>file:///etc/hosts</href></Url></NetworkLink><NetworkLink><Link><href>'
    'http://127.0.0.1:9/x.kml</href></Link></NetworkLink></Folder></kml>')
course = read(EXCHANGE, 'course.tcx').decode('utf-8')
cut = course.index('</Trackpoint>', 4000) + len('</Trackpoint>')
put('tcx', 'course_cut.tcx', course[:cut] + '</Track></Course></Courses></TrainingCenterDatabase>\n')
put('tcx', 'truncated.tcx', course[:3000])
put('tcx', 'activity.tcx', '<TrainingCenterDatabase><Activities><Activity><Id>a</Id><Lap><Track><Trackpoint>'
    '<Time>2013-04-30T19:23:57Z</Time><Position><LatitudeDegrees>40.7</LatitudeDegrees><LongitudeDegrees>-73.9'
    '</LongitudeDegrees></Position><AltitudeMeters>58.2</AltitudeMeters></Trackpoint><Trackpoint><Time>x</Time>'
    '</Trackpoint></Track></Lap></Activity></Activities></TrainingCenterDatabase>')
put('igc', 'igc2.igc', read(EXCHANGE, 'igc2.igc'))
put('igc', 'midnight.igc', 'HFDTEDATE:311212,01\r\nB2359584612345N01234567EA0123401300\r\n'
    'B0000014612345S01234567WV-001200000\r\nB2359594612345N01234567EA\r\nB0000004699999N01234567EA0123401300\r\n')
put('igc', 'no_date.igc', 'B1200009000000N18000000EA0000000000\nB1200019000001N18000000EA0000000000\n')
put('igc', 'records.igc', 'AXOVTest|x\r\nHFDTE051114\r\nHFPLTPilot:A\r\nHFTZOTimezone:2\r\nHFFXA035\r\n'
    'LXOV     COLOR:255128001\r\nRADOREZODWIDTH:4\r\nLXOV FIELD:Igc:Fz,Fz,0\r\nLXOV POINTSCOUNT:2147483648\r\n'
    'I033637SIU3840>004199XYZ\r\nB1200004612345N01234567EA01234013000712345\r\nLXOV     TRX1,255,3,2,4.5,0\r\n'
    'LXOV     TRCname\r\nRADOREZODTRCold\r\nB1100004612345N01234567EV0123400000\r\nLXOV     TRX0\r\n'
    'GXOVSIG02ABCDEF\r\nGA1B2\r\n')
put('plt', '20070813_short.plt', read(EXCHANGE, '20070813_short.plt'))
put('plt', 'odd.plt', 'OziExplorer Track Point File Version 1.0\r\nWGS 84\r\n\r\n\r\n,,,,,,,,,,\r\n99999999999\r\n'
    '1,2\r\n400,1\r\n')
TRK_HEAD = 'G  WGS 84\r\nU  1\r\nC  255 0 0 2 -1.0 0 "a*b.bmp" 0xFFFFFFFF\r\nV  0.0 0.0 0 0 0 0 0.0 0.0 0\r\n'
TRK_POINT = 'T  A 41.00000000\u00b0N 2.00000000\u00b0E 13-MAY-14 16:53:20.000 s 100.0 0 0 0 0 -1000 -1 7 -1 90\r\n'
put('trk', 'full.trk', '\ufeff' + TRK_HEAD + 'N  Pilot\r\nM  one\r\nM  two\r\nL  -1:30:00\r\n'
    'E 0|0|00-NUL-00 00:00:00|00:00:00|0|2\r\nc 401:3 bad 402:x\r\n'
    'z  2.0,41.0,2.1,41.1,1400000000,1400000010,10,10,0,0,1,1,0,' + ' ' * 200 + '\r\nm  80.000000,40,1,45.000000,x\r\n'
    + TRK_POINT + 't -1|seg|3|1|2.5|1\r\nA a.txt,0\r\n' + TRK_POINT.replace(' s ', ' N ') + 'a flag.bmp,0\r\n')
put('trk', 'lying.trk', TRK_HEAD + 'E 1|1|x|y|1|2147483647\r\nE 9223372036854775807\r\nz  ,\r\n'
    'T  A 999 999 00-XXX-99 99:99:99 s\r\nT\r\nt\r\nt ||||||||\r\nV  1e400 -1e400 x\r\nF\r\n' + TRK_POINT)
put('trk', 'bad_datum.trk', 'G  No Such Datum\r\n' + TRK_POINT)
put('polar', 'three.pol', 'version=1\r\nPoint=40,-1.6,0\r\nPoint=20,-1.2,1\r\nPoint=30,-1.1,0\r\n')
put('polar', 'odd.pol', 'version=1\nPoint=10,-1,0x1 ; note\n;Point=1,2,3\nPoint=0,0,0\nPoint=0,1,0\n'
    'Point=nan,inf,0\nPoint=1e308,-1e308,7\nPoint=5\n')
put('ui_page', 'layouts.xml', '<page class="popup" maximumWidth="200" marginTop="30" transition="rtl">'
    '<box layout="Table" layoutColumns="0" layoutRows="-3"><box width="-5" height="99999"/><box/></box>'
    '<box layout="VerticalScroll" scrollmode="9"><box height="50%"/><box flex="-1"/></box>'
    '<box layout="Flow" padding="-10"/><box layout="CardHorizontal" layoutCardIndex="7"/>'
    '<usercontrol type="../../etc/passwd" id="bar"/><unknown/></page>')
put('ui_page', 'nested.xml', '<page>' + '<box layout="Stack">' * 60 + '</box>' * 60 + '</page>')

put('ui_keys', 'hand.qxml', read(TESTS, 'uiengine', 'keys', 'SvKeys_hand.qxml'))
put('ui_keys', 'cut.qxml', read(TESTS, 'uiengine', 'keys', 'SvKeys_hand.qxml')[:400])
put('ui_keys', 'hostile.qxml', '<keysDefinitions><keysAtributes pressedTicksUmbral="-1" shortLongTicksUmbral="x"/>'
    '<keyDefinition key="65" when="press" onlyInPages="*" command="scrollUp" break="true"/>'
    '<keyDefinition key="abc" key2="99999999999999" when="sometimes" onlyInPages="a,,b" title="&amp;quot;&lt;&&"/>'
    '<keyDefinition key="13" when="twokeyspress" key2="13" command="keyDown" commandAux="&quot;"/>'
    '<keyReplace from="38" to="38"/><keyReplace from="13" to="-5"/></keysDefinitions>')

# ---- Imported contacts and the friend ids the friends service reports ----
for i, t in enumerate(['Zoe|12;anna|fb/34/x;Bob|56', '0-7,5-9,1-0,-1-4,x-5,2-99999999999', 'a|../../etc/x;b|%2F..;c|+ 5\x01',
                       '"q;r"|9;;|x;ab', '..|..;x|fb/..;y|fb/;z|fb/1/2/3', ';' * 500 + 'a|1']):
    put('contacts', 'contacts%02d.txt' % i, t)

# ---- Binary element stream (BWPT waypoint files, BTRK track files); the first byte picks the kind ----
def bwpt_text(t):
    return struct.pack('<H', len(t)) + t + b'\0'


def bwpt_stream(version, count, records, extent=(2.0, 41.0, 3.0, 42.0), lie=None):
    head = bwpt_text(b'Orvandal.BWPT') + struct.pack('<i4fiii', version, *extent, count, 0, 65535)
    raw = b''.join(records)
    packed = zlib.compress(raw)
    c, u, k = len(packed), len(raw), len(records)
    if lie:
        c, u, k = lie(c, u, k)
    block = struct.pack('<iiiiii', 2, 1, 0, c, u, k) + packed if records else b''
    return head + block + struct.pack('<i', 1)


def bwpt_waypoint(version, name, attachments=b''):
    r = struct.pack('<ii', 0x01000000, 0x10000000) + bwpt_text(name) + bwpt_text(b'desc') + bytes([45, 3])
    if version >= 2:
        r += b'\1'
    if version >= 3:
        r += struct.pack('<H', 100) + bwpt_text(b'Flag') + (b'\1' + attachments if attachments else b'\0')
    if version >= 4:
        r += struct.pack('<H', 0x1005)
    if version >= 7:
        r += bwpt_text(b'https://example.com')
    if version >= 11:
        r += b'\1\0'
    return r


BWPT_ATTACHMENTS = (struct.pack('<I', 1) + bwpt_text(b'text') + bwpt_text(b'photo.jpg') + b'\2\0' + b'\1' +
                    struct.pack('<I', 17) + b'<a><b>x</b></a>\r\n')
BTRK_TRACK = struct.pack('<iBi', 0x0000FF, 3, 1) + struct.pack('<ii', 401, 2) + bwpt_text(b'1,2,3') + bwpt_text(b'80,40,1')
BTRK_POINT = struct.pack('<iifdB', 0x01000000, 0x10000000, 100.0, 1.6e9, 0)
BTRK_MARK = struct.pack('<iifdB', 0x01000001, 0x10000001, 101.0, 1.6e9 + 1, 1) + (
    struct.pack('<I', 1) + bwpt_text(b'Bridge') + bwpt_text(b'Flag.bmp') + b'\3\0' + b'\0')
put('binary_stream', 'waypoints_v10.bin', b'W' + bwpt_stream(10, 2, [bwpt_waypoint(10, b'A', BWPT_ATTACHMENTS),
                                                                    bwpt_waypoint(10, b'B')]))
put('binary_stream', 'waypoints_v1.bin', b'W' + bwpt_stream(1, 1, [bwpt_waypoint(1, b'\xc7\xe0')]))
put('binary_stream', 'waypoints_v11.bin', b'W' + bwpt_stream(11, 1, [bwpt_waypoint(11, b'\xc3\x87')]))
put('binary_stream', 'waypoints_lying_count.bin', b'W' + bwpt_stream(10, 0x7fffffff, [bwpt_waypoint(10, b'A')]))
put('binary_stream', 'waypoints_lying_sizes.bin', b'W' + bwpt_stream(10, 1, [bwpt_waypoint(10, b'A')],
                                                                      lie=lambda c, u, k: (c, 0x7fffffff, k)))
put('binary_stream', 'waypoints_k0.bin', b'W' + bwpt_stream(10, 1, [bwpt_waypoint(10, b'A')],
                                                              lie=lambda c, u, k: (c, u, 0)))
put('binary_stream', 'waypoints_empty.bin', b'W' + bwpt_stream(10, 0, []))
put('binary_stream', 'track.bin', b'T' + bwpt_stream(10, 3, [BTRK_TRACK, BTRK_POINT, BTRK_MARK]))
put('binary_stream', 'track_v9.bin', b'T' + bwpt_stream(9, 1, [struct.pack('<iBi', 0, 2, 1) +
                                                                struct.pack('<iB', 402, 255), BTRK_POINT]))
put('binary_stream', 'track_too_many_categories.bin', b'T' + bwpt_stream(10, 1, [struct.pack('<iBi', 0, 2, 8)]))


# ---- Bitmap fonts and rich text ----
def qfont(heights, end=b'QFONTEND'):
    """A bitmap font: heights is a list of (height, [(first code, bold, glyphs, image rows)]) where glyphs
    maps a code to (x, y, width, height, spacing1, spacing2)."""
    out = b'QFONT\0' + struct.pack('<i', len(heights))
    for height, blocks in heights:
        out += struct.pack('<ii', height, len(blocks))
        for first, bold, glyphs, rows in blocks:
            out += struct.pack('<iB', first, bold)
            for code in range(256):
                out += struct.pack('<hhbbbb', *glyphs.get(code, (0, 0, 0, 0, 0, 0)))
            image = bytes((0 if (i // 256 + i) % 3 else 200) for i in range(256 * rows))
            packed = zlib.compress(image)
            out += struct.pack('<ii', len(packed), len(image)) + packed
    return out + end


letters = {code: ((code - 65) * 5, 0, 3, 7, 1, 0) for code in range(65, 91)}
letters[32] = (200, 0, 0, 0, 3, 0)
put('ui_qfont', 'letters.qfont', qfont([(8, [(0, 0, letters, 8)]), (12, [(0, 1, letters, 8)])]))
put('ui_qfont', 'lying_count.qfont', b'QFONT\0' + struct.pack('<i', 0x7fffffff) + b'QFONTEND')
put('ui_qfont', 'box_outside.qfont', qfont([(8, [(0, 0, {65: (250, 0, 10, 7, 1, 0)}, 8)])]))
put('ui_qfont', 'no_end.qfont', qfont([(8, [(0, 0, letters, 8)])], end=b'QFONTEN'))


def rich(flags, lines, text):
    return bytes([flags, lines]) + text.encode('utf-16-le')


put('ui_rich_text', 'codes', rich(0x10, 3, '\\b;Hello \\fontsize:++;big\\-b; \\image:pin|3|4|left;\\\\x\\n;t\\t;e'))
put('ui_rich_text', 'unclosed', rich(0x50, 0, '\\fontsize:' + '+' * 60 + ' \\image:a|1|2|3|4|5|6|7|8|9|10|11|12'))
put('ui_rich_text', 'ellipsis', rich(0x40, 1, 'A long line that is cut with an ellipsis ' * 4))


def raster_map(version=10, cells=None, layers=2, extra=b'Caf\xc3\xa9', elevation=False, cut=None):
    """A raster map container of 16 x 16 8-bit pixels in 8 x 8 cells (the leading byte of the seed chooses a
    map or an elevation file). cells: the records of layer 0's four cells; later layers hold one cell."""
    def cell(kind, w, h, payload):
        if kind == 7:
            return struct.pack('<ii', kind, len(payload)) + payload
        if kind == 8:
            return struct.pack('<i', kind)
        return struct.pack('<iiii', kind, w, h, len(payload)) + payload
    grey = lambda w, h, v: zlib.compress(bytes([v]) * (((w * 8 + 31) // 32 * 4) * abs(h)))
    if cells is None:
        cells = [cell(2, 8, 8, grey(8, 8, 10 + i)) for i in range(4)]
    head = b'OrvandalRasterImage' + struct.pack('<i', version)
    if version >= 6:
        head += struct.pack('<i', 0)
    if version >= 7:
        head += struct.pack('<i', 0)
    head += struct.pack('<iiiiii', 16, 16, 8, 0, 8, 8)
    palette = b''.join(struct.pack('<I', i * 0x010101) for i in range(256))
    table_at = len(head) + 8 + 4 + len(palette) + 4
    body = b''
    offsets = []
    pos = table_at + 8 * layers
    for n in range(layers):
        side = 16 >> n
        records = cells if n == 0 else [cell(2, side, side, grey(side, side, 20 + n))]
        cols = 2 if n == 0 else 1
        rows = len(records) // cols
        layer = struct.pack('<iiii', side, side, cols, rows)
        at = pos + len(layer) + 8 * len(records)
        table = b''
        for r in records:
            table += struct.pack('<q', at)
            at += len(r)
        offsets.append(pos)
        chunk = layer + table + b''.join(records)
        body += chunk
        pos += len(chunk)
    extra_at = pos
    out = head + struct.pack('<q', extra_at) + struct.pack('<i', 256) + palette + struct.pack('<i', layers)
    out += b''.join(struct.pack('<q', o) for o in offsets) + body + struct.pack('<ii', 1, len(extra)) + extra
    if cut is not None:
        out = out[:cut]
    return bytes([1 if elevation else 0]) + out


def grey_cell(kind, w, h, v, length=None, rows=None):
    """A grey cell record; rows: how many rows the payload really holds (a lying height needs only a few)."""
    payload = zlib.compress(bytes([v]) * (((w * 8 + 31) // 32 * 4) * (abs(h) if rows is None else rows)))
    return struct.pack('<iiii', kind, w, h, len(payload) if length is None else length) + payload


for v in (4, 6, 7, 9, 10):
    put('raster_map', 'version%d.bin' % v, raster_map(v))
put('raster_map', 'elevation_v4.bin', raster_map(4, elevation=True))
put('raster_map', 'cut_header.bin', raster_map(cut=40))
put('raster_map', 'cut_cells.bin', raster_map(cut=1200))
put('raster_map', 'damaged_cells.bin', raster_map(cells=[
    grey_cell(4, 8, 8, 7),                        # exchanged bytes
    grey_cell(2, 8, 8, 7, length=0x7fffffff),     # length past the end
    grey_cell(2, 4, 8, 7),                        # inflates past the cell
    struct.pack('<ii', 7, 6) + b'notjpg',         # not a JPEG
]))
put('raster_map', 'lying_cells.bin', raster_map(cells=[
    grey_cell(2, 8, -0x7fffffff, 7, rows=8),      # lying height (the payload holds the cell's 8 rows)
    grey_cell(2, 9, 8, 7),                        # wider than the file's cells
    struct.pack('<i', 8),                         # no image
    grey_cell(9, 8, 8, 7),                        # elevation cell
]))


def dem9(width, height, fields):
    """A packed elevation tile seed: width, height, then the (bits, value) fields packed LSB first."""
    value, pos = 0, 0
    for n, v in fields:
        value |= (v & ((1 << n) - 1)) << pos
        pos += n
    words = (pos + 31) // 32
    return bytes([width, height]) + value.to_bytes(words * 4, 'little')


row = lambda first, bits=16: [(3, 1), (bits, first), (3, 0), (4, 3), (4, 1), (3, 2), (4, 15), (16, 300)]
put('dem9', 'zero.bin', dem9(8, 8, [(2, 0)]))
put('dem9', 'rows.bin', dem9(4, 4, [(2, 1), (5, 6)] + row(100) + row(3, 6) + row(-2, 6) + row(1, 6)))
put('dem9', 'transposed.bin', dem9(4, 4, [(2, 2), (5, 6)] + row(100) + row(3, 6) + row(-2, 6) + row(1, 6)))
put('dem9', 'corrupt_row.bin', dem9(4, 4, [(2, 1), (5, 6)] + row(100) + [(3, 5), (6, 1)]))
put('dem9', 'short.bin', dem9(128, 128, [(2, 1), (5, 6)] + row(100))[:9])


# ---- Receivers behind a serial link (mlr_link, garmin_session, protocol_detection) ----
# The targets read a selector byte, then the line's set-up byte of tests/fuzz/link_stand_in.h (bits 0-3 the
# bytes one read hands over, 0 all; 0x10 hang up at the end; 0x20 no reopening after it), then what the
# receiver sends.
def mlr_units(degrees):
    return struct.pack('>i', int(degrees * 2147483648.0 / 180.0))


def mlr_point(n, t, lat, lon, alt, sats, joined):
    return struct.pack('>HI', n, t) + mlr_units(lat) + mlr_units(lon) + alt.to_bytes(3, 'big') + \
        bytes([(sats << 4) | (0 if joined else 1)])


def mlr_waypoint(name6, lat, lon, alt):
    return name6 + b'\0' * 4 + mlr_units(lat) + mlr_units(lon) + alt.to_bytes(3, 'big') + b'\0'


def mlr_start(kind, extra=True):
    return b'\x8b\x01' + kind + b'\x01DEBUT' + (b'\0' * (12 if kind == b'R' else 4) if extra else b'')


def mlr_end(kind):
    return b'\x8b\x09' + kind + b'\x01FIN'


def mlr_data(kind, records, count=None):
    return b'\x8b\x02' + kind + b'\x02\x00' + bytes([len(records) if count is None else count]) + \
        b''.join(records) + b'\0' * 4


points = [mlr_point(i, 86400 + 10 * i, 43.73 + i * 1e-4, 7.42, 0x0001F4 + i, 7, i > 0) for i in range(3)]
marks = [mlr_waypoint(b'HOME\x19\x19', 43.7, 7.4, 0x0001F4), mlr_waypoint(b'PEAK 1', 45.9, 6.8, 0xFFFFF6)]
put('mlr_link', 'track_transfer.bin',
    b'\x00\x00' + mlr_start(b'T', False) + mlr_data(b'T', points) + mlr_end(b'T'))
put('mlr_link', 'waypoints_garbage_chunks.bin',
    b'\x03\x13' + b'xyz' + mlr_start(b'W') + mlr_data(b'W', marks) + mlr_end(b'W'))
put('mlr_link', 'cut_data_bytewise.bin', b'\x00\x01' + mlr_data(b'T', points[:2], count=5))
put('mlr_link', 'lying_header.bin', b'\x01\x00' + b'\x8b\x01Q\x01FIN' + b'\x8b\x01T\x07FIN' + b'\x8b\x01T\x01DEBXT')


def garmin_frame(pid, data=b''):
    body = bytes([pid, len(data)]) + data
    body += bytes([(0x100 - (sum(body) & 0xFF)) & 0xFF])
    return b'\x10' + body.replace(b'\x10', b'\x10\x10') + b'\x10\x03'


def garmin_ack(pid):
    return garmin_frame(6, bytes([pid, 0]))


def garmin_array(entries):
    return b''.join(e[:1].encode() + struct.pack('<H', int(e[1:])) for e in entries)


def garmin_semicircles(lat, lon):
    return struct.pack('<ii', int(lat * 2147483648.0 / 180.0), int(lon * 2147483648.0 / 180.0))


garmin_ident = (garmin_ack(254) + garmin_frame(255, struct.pack('<Hh', 100, 300) + b'eTrex Prueba 3.00\0') +
                garmin_frame(248, b'PART 006-B0000-00\0') +
                garmin_frame(253, garmin_array(['L001', 'A010', 'A100', 'D108', 'A201', 'D202', 'D108', 'D210',
                                                'A301', 'D310', 'D301', 'A800', 'D800'])) +
                garmin_ack(28) + garmin_ack(10) + garmin_frame(38, struct.pack('<I', 12345678)))
d108 = (b'\x00\xff\x00\x60' + struct.pack('<H', 18) + b'\0' * 18 + garmin_semicircles(43.7, 7.42) +
        struct.pack('<f', 100.0) + b'\0' * 12 + b'HOME\0comment\0\0\0')
d108 = d108[:10] + b'\xff\xff' + d108[12:]
put('garmin_session', 'waypoints.bin', b'\x01\x00' + garmin_ident + garmin_ack(10) +
    garmin_frame(27, struct.pack('<H', 2)) + garmin_frame(35, d108) + garmin_frame(35, d108) +
    garmin_frame(12, struct.pack('<H', 7)))
track = [garmin_frame(99, b'\x01\x05ACTIVE LOG\0')] + [
    garmin_frame(34, garmin_semicircles(43.7 + i * 1e-4, 7.42) + struct.pack('<Iff', 1000 + i, 50.0, 1.0e25) +
                 bytes([i == 0])) for i in range(3)]
put('garmin_session', 'track_log_chunks.bin', b'\x83\x05' + garmin_ident + garmin_ack(10) +
    garmin_frame(27, struct.pack('<H', 4)) + b''.join(track) + garmin_frame(12, struct.pack('<H', 6)))
route = [garmin_frame(29, b'\x01ROUTE\0'), garmin_frame(35, d108), garmin_frame(98, b'\0' * 21),
         garmin_frame(35, d108)]
put('garmin_session', 'route_hang_up.bin', b'\x02\x10' + garmin_ident + garmin_ack(10) +
    garmin_frame(27, struct.pack('<H', 4)) + b''.join(route))
# A real receiver's PVT and satellite records after an identification that names the PVT protocol.
garmin_log = read(TESTS, 'receivers', 'garmin', 'garmin18x-bin.log')
garmin_log = garmin_log[garmin_log.index(b'\x10'):][:2048]
put('garmin_session', 'garmin18x_pvt.bin', b'\x04\x00' + garmin_ident + garmin_ack(10) + garmin_log)
put('garmin_session', 'echo_then_garbage.bin', b'\x00\x07' + garmin_frame(254) + b'U' * 300)

# The real-time detection (even selector) on NMEA and Garmin receivers' own bytes, the transfer detection
# (odd) on an MLR identification.
put('protocol_detection', 'mtk3301_nmea.bin', b'\x00\x00' + read(TESTS, 'receivers', 'mtk-3301.log')[:1500])
put('protocol_detection', 'magellan315_chunks.bin',
    b'\x00\x08' + read(TESTS, 'receivers', 'magellan315.log')[:1200])
put('protocol_detection', 'garmin18x_first.bin', b'\x04\x00' + garmin_ident + garmin_ack(10) + garmin_log[:1024])
put('protocol_detection', 'mlr_transfer.bin',
    b'\x01\x00' + b'$PMLR,26,01,MLR  SP24XC 2.70  VL1  21/01/02,0000\r\n' * 2)
put('protocol_detection', 'silent_hang_up.bin', b'\x00\x30')

# ---- The per-user key file of the enciphered settings ----
put('user_key', 'made.key', b'abcdefghijklmnopqrstuvwxyzABCDEF\n')
put('user_key', 'crlf.key', b'k0123456789abcdefghijklmnopqrst\r\n')
put('user_key', 'only_line_ends.key', b'\n\n')
put('user_key', 'too_long.key', b'x' * 300)
