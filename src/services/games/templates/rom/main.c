/* __DISPLAY_COMMENT__ — cc65 NES target (optional; used when cl65 available) */

#define PPUMASK (*(volatile unsigned char*)0x2001)

int main(void)
{
    PPUMASK = 0x0F; /* enable rendering */
    for (;;) {
    }
    return 0;
}
