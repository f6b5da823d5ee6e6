(function () {
  const W = 28, H = 31, TS = 16;
  const TICK_MS = 140;
  // "#" wall, "." dot, "o" power dot, " " empty, "-" ghost-house door (ghosts pass it).
  const MAZE = [
    '############################',
    '#............##............#',
    '#.####.#####.##.#####.####.#',
    '#o####.#####.##.#####.####o#',
    '#.####.#####.##.#####.####.#',
    '#..........................#',
    '#.####.##.########.##.####.#',
    '#.####.##.########.##.####.#',
    '#......##....##....##......#',
    '######.##### ## #####.######',
    '######.##### ## #####.######',
    '######.##          ##.######',
    '######.## ###--### ##.######',
    '######.## #      # ##.######',
    '######.   #      #   .######',
    '######.## #      # ##.######',
    '######.## ######## ##.######',
    '######.##          ##.######',
    '######.## ######## ##.######',
    '######.## ######## ##.######',
    '#............##............#',
    '#.####.#####.##.#####.####.#',
    '#.####.#####.##.#####.####.#',
    '#o..##.......  .......##..o#',
    '###.##.##.########.##.##.###',
    '###.##.##.########.##.##.###',
    '#......##....##....##......#',
    '#.##########.##.##########.#',
    '#.##########.##.##########.#',
    '#..........................#',
    '############################'
  ];
  const PLAYER_START = { x: 14, y: 23 };

  const canvas = document.getElementById('c');
  const ctx = canvas.getContext('2d');
  const scoreLabel = document.getElementById('score');

  const walls = new Set();
  const dots = new Map(); // "x,y" -> points
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const ch = MAZE[y][x];
      if (ch === '#') walls.add(x + ',' + y);
      else if (ch === '.') dots.set(x + ',' + y, 10);
      else if (ch === 'o') dots.set(x + ',' + y, 50);
    }
  }

  function isWall(x, y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return true;
    return walls.has(x + ',' + y);
  }

  const player = { x: PLAYER_START.x, y: PLAYER_START.y, dx: 0, dy: 0 };
  const ghosts = [
    { x: 13, y: 11, c: '#f00', dx: 1, dy: 0 },
    { x: 14, y: 11, c: '#ffb8ff', dx: -1, dy: 0 },
    { x: 13, y: 14, c: '#0ff', dx: 0, dy: 1 },
    { x: 14, y: 14, c: '#ffb852', dx: 0, dy: -1 }
  ];
  let wanted = { dx: 0, dy: 0 };
  let score = 0;

  const KEYS = {
    ArrowLeft: { dx: -1, dy: 0 },
    ArrowRight: { dx: 1, dy: 0 },
    ArrowUp: { dx: 0, dy: -1 },
    ArrowDown: { dx: 0, dy: 1 }
  };
  document.addEventListener('keydown', function (event) {
    const dir = KEYS[event.key];
    if (!dir) return;
    wanted = dir;
    event.preventDefault();
  });

  function setScore(value) {
    score = Math.max(0, value);
    scoreLabel.textContent = 'Score: ' + score;
  }

  function movePlayer() {
    const nx = player.x + wanted.dx, ny = player.y + wanted.dy;
    if ((wanted.dx || wanted.dy) && !isWall(nx, ny)) {
      player.x = nx;
      player.y = ny;
      player.dx = wanted.dx;
      player.dy = wanted.dy;
    }
    const key = player.x + ',' + player.y;
    if (dots.has(key)) {
      setScore(score + dots.get(key));
      dots.delete(key);
    }
  }

  const DIRECTIONS = [{ dx: 1, dy: 0 }, { dx: -1, dy: 0 }, { dx: 0, dy: 1 }, { dx: 0, dy: -1 }];
  function moveGhost(ghost) {
    const free = DIRECTIONS.filter(function (d) { return !isWall(ghost.x + d.dx, ghost.y + d.dy); });
    if (free.length === 0) return;
    const d = free[Math.floor(Math.random() * free.length)];
    ghost.x += d.dx;
    ghost.y += d.dy;
    ghost.dx = d.dx;
    ghost.dy = d.dy;
  }

  function catchPlayer() {
    for (const ghost of ghosts) {
      if (ghost.x === player.x && ghost.y === player.y) {
        player.x = PLAYER_START.x;
        player.y = PLAYER_START.y;
        setScore(score - 100);
        return;
      }
    }
  }

  function draw() {
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = '#2121de';
    walls.forEach(function (key) {
      const [x, y] = key.split(',').map(Number);
      ctx.fillRect(x * TS, y * TS, TS, TS);
    });
    ctx.fillStyle = '#ffb897';
    dots.forEach(function (points, key) {
      const [x, y] = key.split(',').map(Number);
      ctx.beginPath();
      ctx.arc(x * TS + TS / 2, y * TS + TS / 2, points === 50 ? 5 : 2, 0, Math.PI * 2);
      ctx.fill();
    });
    ctx.fillStyle = '#ff0';
    ctx.beginPath();
    ctx.moveTo(player.x * TS + TS / 2, player.y * TS + TS / 2);
    ctx.arc(player.x * TS + TS / 2, player.y * TS + TS / 2, 7, 0.2 * Math.PI, 1.8 * Math.PI);
    ctx.closePath();
    ctx.fill();
    for (const ghost of ghosts) {
      const cx = ghost.x * TS + TS / 2, cy = ghost.y * TS + TS / 2;
      ctx.fillStyle = ghost.c;
      ctx.beginPath();
      ctx.arc(cx, cy, 7, Math.PI, 0);
      ctx.lineTo(cx + 7, cy + 7);
      ctx.lineTo(cx - 7, cy + 7);
      ctx.closePath();
      ctx.fill();
    }
    if (dots.size === 0) {
      ctx.fillStyle = '#ff0';
      ctx.font = '24px sans-serif';
      ctx.fillText('YOU WIN!', 160, 260);
    }
  }

  function tick() {
    movePlayer();
    ghosts.forEach(moveGhost);
    catchPlayer();
    draw();
  }

  draw();
  setInterval(tick, TICK_MS);
  console.log("Space Race Pac-Man ready");
})();
