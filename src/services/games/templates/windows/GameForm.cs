namespace __NS__;

// __DISPLAY_LINE__ — __GENRE_LINE__
internal sealed class GameForm : Form
{
    private const int PlayerSize = 72;
    private const int GridStep = 48;
    private const float NudgeSpeed = 3.3f;

    private static readonly Color Background = Color.FromArgb(26, 34, 46);
    private static readonly Color GridColor = Color.FromArgb(45, 60, 82);
    private static readonly Color PlayerFill = Color.FromArgb(66, 189, 248);
    private static readonly Color PlayerOutline = Color.FromArgb(220, 244, 255);

    private readonly System.Windows.Forms.Timer _timer = new() { Interval = 16 };
    private readonly Font _hudFont = new("Segoe UI", 12f, FontStyle.Bold);
    private PointF _position = new(120f, 110f);
    private PointF _velocity = new(2.2f, 1.6f);

    public GameForm()
    {
        Text = "__DISPLAY_STR__ - Windows C#";
        ClientSize = new Size(960, 640);
        MinimumSize = new Size(640, 480);
        DoubleBuffered = true;
        StartPosition = FormStartPosition.CenterScreen;
        BackColor = Background;
        KeyPreview = true;
        _timer.Tick += (_, _) => Step();
        _timer.Start();
    }

    private void Step()
    {
        _position.X += _velocity.X;
        _position.Y += _velocity.Y;
        float maxX = Math.Max(0, ClientSize.Width - PlayerSize);
        float maxY = Math.Max(0, ClientSize.Height - PlayerSize);
        if (_position.X < 0 || _position.X > maxX)
        {
            _velocity.X = -_velocity.X;
            _position.X = Math.Clamp(_position.X, 0, maxX);
        }
        if (_position.Y < 0 || _position.Y > maxY)
        {
            _velocity.Y = -_velocity.Y;
            _position.Y = Math.Clamp(_position.Y, 0, maxY);
        }
        Invalidate();
    }

    // Arrow keys would otherwise move the focus instead of reaching the game.
    protected override bool ProcessCmdKey(ref Message msg, Keys keyData)
    {
        switch (keyData)
        {
            case Keys.Left: _velocity.X = -NudgeSpeed; return true;
            case Keys.Right: _velocity.X = NudgeSpeed; return true;
            case Keys.Up: _velocity.Y = -NudgeSpeed; return true;
            case Keys.Down: _velocity.Y = NudgeSpeed; return true;
            default: return base.ProcessCmdKey(ref msg, keyData);
        }
    }

    protected override void OnPaint(PaintEventArgs e)
    {
        base.OnPaint(e);
        Graphics g = e.Graphics;
        g.Clear(Background);
        using (var gridPen = new Pen(GridColor))
        {
            for (int x = 0; x < ClientSize.Width; x += GridStep)
                g.DrawLine(gridPen, x, 0, x, ClientSize.Height);
            for (int y = 0; y < ClientSize.Height; y += GridStep)
                g.DrawLine(gridPen, 0, y, ClientSize.Width, y);
        }

        g.SmoothingMode = System.Drawing.Drawing2D.SmoothingMode.AntiAlias;
        var player = new RectangleF(_position.X, _position.Y, PlayerSize, PlayerSize);
        using (var fill = new SolidBrush(PlayerFill))
            g.FillEllipse(fill, player);
        using (var outline = new Pen(PlayerOutline, 3f))
            g.DrawEllipse(outline, player);

        g.DrawString("__DISPLAY_STR__ | __GENRE_STR__ | arrows to nudge", _hudFont, Brushes.LawnGreen, 12f, 12f);
    }

    protected override void OnFormClosed(FormClosedEventArgs e)
    {
        _timer.Stop();
        _timer.Dispose();
        _hudFont.Dispose();
        base.OnFormClosed(e);
    }
}
