import * as THREE from 'three';
import { PointerLockControls } from 'three/addons/controls/PointerLockControls.js';

// Runs only once Three.js has loaded: the page stops waiting for it.
window.gameStarted = true;

const SPEED = 8; // units per second
const MAX_FRAME_SECONDS = 0.05;

function showError(text) {
  const box = document.getElementById('error');
  box.textContent = text;
  box.style.display = 'block';
}

try {
  const scene = new THREE.Scene();
  scene.background = new THREE.Color(0x1a2530);
  scene.fog = new THREE.Fog(0x1a2530, 15, 90);

  const camera = new THREE.PerspectiveCamera(75, window.innerWidth / window.innerHeight, 0.1, 1000);
  camera.position.set(0, 2.2, 6);

  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
  renderer.setSize(window.innerWidth, window.innerHeight);
  document.body.appendChild(renderer.domElement);

  scene.add(new THREE.HemisphereLight(0x88aacc, 0x223344, 0.55));
  const sun = new THREE.DirectionalLight(0xffffff, 1.15);
  sun.position.set(20, 40, 20);
  scene.add(sun);

  const floor = new THREE.Mesh(
    new THREE.PlaneGeometry(100, 100),
    new THREE.MeshStandardMaterial({ color: 0x334455, roughness: 0.85, metalness: 0.05 })
  );
  floor.rotation.x = -Math.PI / 2;
  scene.add(floor);
  const grid = new THREE.GridHelper(100, 50);
  grid.position.y = 0.01;
  scene.add(grid);

  const boxGeometry = new THREE.BoxGeometry(2, 2, 2);
  for (let i = 0; i < 12; i++) {
    const color = new THREE.Color().setHSL(i / 12, 0.55, 0.5);
    const box = new THREE.Mesh(boxGeometry, new THREE.MeshStandardMaterial({ color }));
    box.position.set((Math.random() * 2 - 1) * 18, 1, (Math.random() * 2 - 1) * 18);
    scene.add(box);
  }

  const controls = new PointerLockControls(camera, document.body);
  const overlay = document.getElementById('overlay');
  overlay.addEventListener('click', () => controls.lock());
  document.body.addEventListener('click', () => {
    if (!controls.isLocked) controls.lock();
  });
  controls.addEventListener('lock', () => { overlay.style.display = 'none'; });
  controls.addEventListener('unlock', () => { overlay.style.display = 'flex'; });

  const held = new Set();
  document.addEventListener('keydown', (event) => held.add(event.code));
  document.addEventListener('keyup', (event) => held.delete(event.code));

  window.addEventListener('resize', () => {
    camera.aspect = window.innerWidth / window.innerHeight;
    camera.updateProjectionMatrix();
    renderer.setSize(window.innerWidth, window.innerHeight);
  });

  const clock = new THREE.Clock();
  function frame() {
    requestAnimationFrame(frame);
    const step = SPEED * Math.min(clock.getDelta(), MAX_FRAME_SECONDS);
    if (held.has('KeyW')) controls.moveForward(step);
    if (held.has('KeyS')) controls.moveForward(-step);
    if (held.has('KeyA')) controls.moveRight(-step);
    if (held.has('KeyD')) controls.moveRight(step);
    renderer.render(scene, camera);
  }
  frame();

  console.log("__DISPLAY_STR__ — __GENRE_STR__ ready");
} catch (error) {
  showError('Web 3D failed to start: ' + (error && error.message ? error.message : String(error)));
}
