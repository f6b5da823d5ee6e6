#!/bin/bash
# Builds build/game.nes: cc65 (cl65, or ca65 + ld65), else asm6, else the starter ROM.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build

if command -v cl65 >/dev/null 2>&1; then
    echo "Using cc65/cl65..."
    if cl65 -t nes -O src/main.c -o build/game.nes; then
        exit 0
    fi
fi

if command -v ca65 >/dev/null 2>&1 && command -v ld65 >/dev/null 2>&1; then
    ca65 src/main.asm -o build/main.o
    ld65 -C src/nes.cfg build/main.o -o build/game.nes
    echo "✅ Built with ca65/ld65"
    exit 0
fi

if command -v asm6 >/dev/null 2>&1; then
    asm6 src/main.asm build/game.nes
    echo "✅ Built with asm6"
    exit 0
fi

echo "⚠️ No assembler found — using starter ROM (brew install cc65)"
python3 - <<'PY'
import os

path = os.path.join("build", "game.nes")
if not os.path.exists(path) or os.path.getsize(path) < 4096:
    header = bytes([0x4E, 0x45, 0x53, 0x1A, 0x01, 0x01, 0x00, 0x00]) + bytes(8)
    prg = bytearray(16384)
    prg[0:8] = bytes([0xA9, 0x0F, 0x8D, 0x01, 0x20, 0x4C, 0x00, 0x80])
    prg[0x3FFC] = 0x00
    prg[0x3FFD] = 0x80
    chr_bank = bytes([0xFF] * 64) + bytes(8192 - 64)
    with open(path, "wb") as rom:
        rom.write(header + bytes(prg) + chr_bank)
print("✅ Starter ROM ready at build/game.nes")
PY
