#!/usr/bin/env python3
"""Writes the gallery's seed pictures and photos (seed/gallery_media.json and
seed/gallery.json): small drawn scenes with one to four smiling faces, a
thumbnail of each and, for photos with several faces, a copy with the faces
covered. Picture names are random, so an address cannot be guessed."""

import base64, json, math, os, secrets, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = os.path.join(HERE, '..', 'seed')


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b''))


def scene(size, sky, ground, faces, covered):
    def pixel(x, y):
        u, v = x / size, y / size
        colour = sky if v < 0.62 else ground
        if math.hypot(u - 0.82, v - 0.16) < 0.09:
            colour = (255, 214, 79)
        for (fx, fy, fr, skin) in faces:
            d = math.hypot(u - fx, v - fy)
            if d < fr:
                if covered:
                    return (150, 150, 160) if (int(x / (size / 16)) + int(y / (size / 16))) % 2 else (175, 175, 185)
                colour = skin
                if math.hypot(u - (fx - fr * 0.35), v - (fy - fr * 0.2)) < fr * 0.12 or \
                   math.hypot(u - (fx + fr * 0.35), v - (fy - fr * 0.2)) < fr * 0.12:
                    colour = (60, 50, 50)
                if abs(math.hypot(u - fx, v - (fy + fr * 0.05)) - fr * 0.5) < fr * 0.07 and v > fy + fr * 0.15:
                    colour = (190, 70, 70)
        return colour
    return pixel


PALETTES = [((135, 206, 235), (124, 179, 66)), ((255, 204, 188), (161, 136, 127)), ((179, 229, 252), (255, 224, 130)),
            ((225, 190, 231), (129, 199, 132)), ((200, 230, 201), (121, 134, 203)), ((255, 236, 179), (77, 182, 172))]
SKINS = [(255, 213, 170), (234, 186, 140), (200, 150, 110), (250, 200, 160)]

# id, title, date, tagged children, faces, daycare
PHOTOS = [
    (9001, 'ציור באצבעות', '{today} 10:00:00', [3], 1, 1),
    (9002, 'ארוחת בוקר ביחד', '{today-1} 09:30:00', [3, 4], 2, 1),
    (9003, 'משחק בארגז החול', '{today-2} 11:15:00', [4, 5], 3, 1),
    (9004, 'שעת סיפור', '{today-4} 12:00:00', [1, 2], 2, 1),
    (9005, 'מוזיקה ותנועה', '{today-6} 10:45:00', [3], 1, 1),
    (9006, 'חגיגת יום הולדת', '{month}-01 09:00:00', [3, 6, 7], 4, 1),
    (9007, 'יציאה לגינה', '{today-3} 16:00:00', [4], 1, 1),
    (9008, 'הדלקת נרות', '{month-1}-05 10:00:00', [3], 1, 1),
    (9009, 'בישול עוגיות', '{month-1}-12 11:00:00', [4, 8], 2, 1),
    (9010, 'ריקוד בחצר', '{month-1}-20 10:30:00', [1], 1, 1),
    (9011, 'פינת יצירה', '{month-1}-25 12:30:00', [3, 4], 2, 1),
    (9012, 'משחקי מים', '{month-2}-10 10:00:00', [4], 1, 1),
    (9013, 'בוקר במעון השני', '{month}-02 09:00:00', [14], 1, 2),
]


def faces_for(count, seed):
    spots = [(0.3, 0.5), (0.68, 0.52), (0.5, 0.36), (0.15, 0.3)]
    radius = 0.16 if count == 1 else 0.12
    return [(spots[i][0], spots[i][1], radius, SKINS[(seed + i) % len(SKINS)]) for i in range(count)]


def main():
    media, photos = [], []
    next_media = 9101
    def add(daycare, data):
        nonlocal next_media
        name = secrets.token_hex(12) + '.png'
        media.append({'id': next_media, 'daycare_id': daycare, 'file_name': name, 'content_type': 'image/png',
                      'data': base64.b64encode(data).decode()})
        next_media += 1
        return name
    for (pid, title, date, children, faces, daycare) in PHOTOS:
        sky, ground = PALETTES[pid % len(PALETTES)]
        spots = faces_for(faces, pid)
        photo = {'id': pid, 'daycare_id': daycare, 'title': title, 'photo_date': date, 'child_ids': children,
                 'face_count': faces, 'matched_count': len(children), 'is_processed': True,
                 'image_file': add(daycare, png(240, 240, scene(240, sky, ground, spots, False))),
                 'thumbnail_file': add(daycare, png(96, 96, scene(96, sky, ground, spots, False)))}
        if faces > 1:
            photo['blurred_file'] = add(daycare, png(240, 240, scene(240, sky, ground, spots, True)))
        photos.append(photo)
    with open(os.path.join(SEED, 'gallery_media.json'), 'w') as out:
        out.write('[\n' + ',\n'.join('  ' + json.dumps(m, ensure_ascii=False) for m in media) + '\n]\n')
    with open(os.path.join(SEED, 'gallery.json'), 'w') as out:
        out.write('[\n' + ',\n'.join('  ' + json.dumps(p, ensure_ascii=False) for p in photos) + '\n]\n')


if __name__ == '__main__':
    main()
