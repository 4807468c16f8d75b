#!/usr/bin/python3
"""Known answers for the key derivation, the password hash, the key block, an encrypted chunk and
the anonymous identifier, computed with Python's hashlib and the cryptography package rather than
with our code. Usage: /usr/bin/python3 make_known_answers.py; the printed constants
stand in ../CryptoKnownAnswersTest.cpp."""
import base64
import hashlib
import struct

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

ITERATIONS = 1000
PASSWORD = "K\u00e4se#2024"  # the derivation runs over the UTF-8 bytes
SALT = bytes(range(0x10, 0x20))
KEY_IV = bytes(range(0xA0, 0xB0))
DATA_KEY = bytes(range(0x30, 0x40))
CHUNK_IV = bytes(range(0xC0, 0xCC))
CHUNK_TEXT = b"Rechnung 4711"


def hexlify(data):
    return data.hex().upper()


def sized(data):
    return struct.pack("<I", len(data)) + data


def ident_hash(text, seed):
    words = [seed & 0xFFFFFFFF]
    for _ in range(3):
        w = words[-1]
        words.append(((~w) & 0xFFFFFFFF) >> (w % 3 + 1))
    salt = b"".join(struct.pack("<I", w) for w in words)
    key = hashlib.pbkdf2_hmac("sha1", text.encode("utf-8"), salt, ITERATIONS, 16)
    return base64.b64encode(key).decode().split("=")[0] + base64.b64encode(salt[:4]).decode().split("=")[0]


temp_key = hashlib.pbkdf2_hmac("sha1", PASSWORD.encode("utf-8"), SALT, ITERATIONS, 16)
wrapped = AESGCM(temp_key).encrypt(KEY_IV, DATA_KEY, None)
block = (struct.pack("<I", 1) + sized(b"anna") + struct.pack("<H", len(SALT)) + SALT
         + struct.pack("<H", len(KEY_IV)) + KEY_IV + sized(wrapped))
chunk = struct.pack("<HH", 100, len(CHUNK_IV)) + CHUNK_IV + sized(AESGCM(DATA_KEY).encrypt(CHUNK_IV, CHUNK_TEXT, None))

print(f'constexpr char kKeyBlockHex[] = "{hexlify(block)}";')
print(f'constexpr char kHashText[] = "{base64.b64encode(temp_key).decode()}\\n";')
print(f'constexpr char kChunkHex[] = "{hexlify(chunk)}";')
for text, seed in (("2024-03-01 Rechnung;2024-03-02 Vertrag", 77), ("history", 4711), ("", -1),
                   ("Velunora", 0x12345679)):
    print(f'{{"{text}", {seed}, "{ident_hash(text, seed)}"}},')
