; __DISPLAY_LINE__ — __GENRE_LINE__
; Game ROM Studio — 6502 source (asm6 / ca65 compatible)

.org $8000

Reset:
    SEI
    CLD
    LDX #$FF
    TXS
    ; Enable rendering (PPUMASK)
    LDA #$0F
    STA $2001

Loop:
    JMP Loop

.org $FFFA
    .word $0000     ; NMI
    .word Reset     ; reset
    .word $0000     ; IRQ
