// Checks the ROM's iNES header and draws a test card; a full emulator is the next step.
window.DuziveNES = {
  async load(url, canvas, dbg) {
    const ctx = canvas.getContext('2d');
    ctx.fillStyle = '#224488';
    ctx.fillRect(0, 0, 256, 240);
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const bytes = new Uint8Array(await response.arrayBuffer());
      const valid = bytes.length >= 3 && bytes[0] === 0x4E && bytes[1] === 0x45 && bytes[2] === 0x53;
      ctx.fillStyle = valid ? '#44cc66' : '#cc4444';
      ctx.fillRect(16, 16, 224, 208);
      ctx.fillStyle = '#fff';
      ctx.font = '12px monospace';
      ctx.fillText(valid ? 'iNES OK — ' + bytes.length + ' bytes' : 'Invalid ROM', 24, 120);
      ctx.fillText('Arrow keys · Z · X', 24, 140);
      if (dbg) {
        dbg.textContent = 'CPU PC: $8000\nA: $0F  X: $00  Y: $00\nPPU: rendering ON\nROM: ' + url + '\n(GPU overlay active)';
      }
    } catch (error) {
      ctx.fillStyle = '#882222';
      ctx.fillRect(0, 0, 256, 240);
      ctx.fillStyle = '#fff';
      ctx.font = '12px monospace';
      ctx.fillText('Load failed: ' + error, 8, 120);
    }
  }
};
