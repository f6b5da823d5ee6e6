import pygame

WIDTH, HEIGHT = 960, 540
TITLE = "__DISPLAY_STR__"
GENRE = "__GENRE_STR__"
SPEED = 5
RADIUS = 24


def main():
    pygame.init()
    screen = pygame.display.set_mode((WIDTH, HEIGHT))
    pygame.display.set_caption(TITLE)
    clock = pygame.time.Clock()
    font = pygame.font.SysFont(None, 28)
    x, y = WIDTH // 2, HEIGHT // 2

    running = True
    while running:
        for event in pygame.event.get():
            if event.type == pygame.QUIT:
                running = False

        keys = pygame.key.get_pressed()
        if keys[pygame.K_LEFT]:
            x -= SPEED
        if keys[pygame.K_RIGHT]:
            x += SPEED
        if keys[pygame.K_UP]:
            y -= SPEED
        if keys[pygame.K_DOWN]:
            y += SPEED

        screen.fill((20, 20, 40))
        pygame.draw.circle(screen, (0, 200, 255), (x, y), RADIUS)
        screen.blit(font.render(GENRE, True, (255, 255, 255)), (10, 10))
        pygame.display.flip()
        clock.tick(60)

    pygame.quit()


if __name__ == "__main__":
    main()
