#include "views/onboarding/InstallRequiredView.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PlatformWords.h"
#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QLabel>
#include <QPointer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSymbolSize = 56;
constexpr int kExplanationWidth = 440;

// The prominent, bordered button of the design: filled with the accent colour.
void makeProminent(QPushButton* button)
{
    button->setFont(StudioFonts::system(15, QFont::DemiBold));
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                         " padding: 6px 22px; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:disabled { background: %4; color: %5; }")
                              .arg(StudioTheme::accent().name(QColor::HexArgb),
                                   StudioTheme::primaryText().name(QColor::HexArgb),
                                   StudioTheme::accent().lighter(112).name(QColor::HexArgb),
                                   StudioTheme::withOpacity(StudioTheme::accent(), 0.4).name(QColor::HexArgb),
                                   StudioTheme::muted().name(QColor::HexArgb)));
}

} // namespace

InstallRequiredView::InstallRequiredView(Exit exit, InstallFolderBuilder::Source source, QWidget* parent)
    : QWidget(parent)
    , m_exit(std::move(exit))
    , m_source(std::move(source))
{
    StudioStyle::setPage(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(24);
    layout->addStretch(1);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(StudioIcons::pixmap(QStringLiteral("shippingbox.fill"), StudioTheme::muted(), kSymbolSize));
    symbol->setFixedSize(kSymbolSize, kSymbolSize);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    m_title = new QLabel(QStringLiteral("Run Setup First"), this);
    m_title->setFont(StudioFonts::system(26, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);

    m_explanation = new QLabel(this);
    m_explanation->setTextFormat(Qt::MarkdownText);
    m_explanation->setFont(StudioFonts::system(13));
    m_explanation->setText(explanationMarkdown(m_source));
    m_explanation->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);
    m_explanation->setMaximumWidth(kExplanationWidth);
    StudioStyle::setForeground(m_explanation, StudioTheme::muted());
    // Without an alignment of its own the wrapped text takes the full width up to its
    // maximum (a centred label would shrink to its narrowest wrap); the row around it
    // centres it.
    auto* explanationRow = new QHBoxLayout();
    explanationRow->addStretch(1);
    explanationRow->addWidget(m_explanation, 100);
    explanationRow->addStretch(1);
    layout->addLayout(explanationRow);

    m_setup = new QPushButton(setupButtonTitle(), this);
    makeProminent(m_setup);
    m_setup->setDefault(true);
    layout->addWidget(m_setup, 0, Qt::AlignHCenter);
    connect(m_setup, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            runInlineSetup();
    });

    layout->addStretch(1);
}

bool InstallRequiredView::isNeeded(const QProcessEnvironment& environment)
{
    if (DuziveInstallLayout::isUsable())
        return false;
    return environment.value(QStringLiteral("DUZIVE_SKIP_INSTALL_GATE")) != QLatin1String("1");
}

QString InstallRequiredView::explanationMarkdown(const InstallFolderBuilder::Source& source)
{
    return QStringLiteral("DUZIVE uses a dedicated install folder (not Documents).\n\n")
           + PlatformWords::installStep(setupButtonTitle(), InstallFolderBuilder::installedExecutable(source));
}

QString InstallRequiredView::setupButtonTitle() { return QStringLiteral("Choose Install Location Now\u2026"); }

QString InstallRequiredView::panelMessage()
{
    return QStringLiteral("Pick the parent folder. DUZIVE will create a DUZIVE folder with the app and Projects.");
}

void InstallRequiredView::setBusy(bool busy)
{
    m_busy = busy;
    m_setup->setEnabled(!busy);
}

QCoro::Task<> InstallRequiredView::runInlineSetup()
{
    const QPointer<InstallRequiredView> self(this);
    setBusy(true);
    const std::optional<QString> parent = Dialogs::openFolder(panelMessage(), QString(), QStringLiteral("Install Here"));
    if (!self)
        co_return;
    if (!parent || parent->isEmpty()) {
        setBusy(false);
        Q_EMIT setupEnded(false);
        co_return;
    }

    const double installedAt = static_cast<double>(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
    // Copying the application and writing the layout touch the disk: not on the main
    // thread. Named first: g++ 12 frees a closure built inside a co_await twice.
    const QString root = PathText::join(DuziveInstallLayout::plainPath(*parent),
                                        QLatin1String(InstallFolderBuilder::kInstallFolderName));
    auto work = [root, source = m_source, installedAt] { return InstallFolderBuilder::build(root, source, installedAt); };
    // The save's own result is not examined: the setup quits either way, and a record
    // the file could not take is still in the defaults that the started copy reads first.
    const InstallFolderBuilder::Result result = co_await runBlocking(this, std::move(work));

    if (!result.layout) {
        Dialogs::alert(result.error, QString());
        if (!self)
            co_return;
        setBusy(false);
        Q_EMIT setupEnded(false);
        co_return;
    }
    // From here on nothing is reported: the application ends whatever happens.
    if (m_exit.shutDown)
        m_exit.shutDown();
    if (m_exit.launch)
        m_exit.launch(result.layout->appBundlePath);
    Q_EMIT setupEnded(true);
    if (m_exit.terminate)
        m_exit.terminate();
}
