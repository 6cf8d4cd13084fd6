#include "ui/ModelsViewWidget.h"

#include "core/base/HourLabel.h"
#include "core/windows/ModelsView.h"
#include "ui/Brand.h"
#include "ui/FormStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

QLabel* monospace(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    label->setToolTip(text);
    return label;
}

QProgressBar* spinner(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setFixedSize(48, 10);
    bar->setTextVisible(false);
    return bar;
}

QComboBox* hourPicker(int value, bool enabled, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    for (int hour = 0; hour < 24; ++hour)
        picker->addItem(hourLabel(hour), hour);
    picker->setCurrentIndex(value >= 0 && value < 24 ? value : -1);
    picker->setFixedWidth(116);
    picker->setEnabled(enabled);
    return picker;
}

} // namespace

ModelsViewWidget::ModelsViewWidget(ModelsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_layout(new QVBoxLayout(this)) {
    setMinimumWidth(460);
    m_layout->setContentsMargins(20, 20, 20, 20);
    connect(&m_view, &ModelsView::changed, this, &ModelsViewWidget::render);
    render();
}

void ModelsViewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_view.shown();
}

// Old parts go later, not now: the click or key that led here may still be running in them.
QWidget* ModelsViewWidget::replace(QWidget* old, QWidget* fresh, int index) {
    if (old) {
        old->hide();
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    m_layout->insertWidget(index, fresh);
    return fresh;
}

void ModelsViewWidget::render() {
    if (!m_custom) {
        m_custom = customArea();
        m_layout->addWidget(m_custom);
        m_layout->addStretch();
    }
    m_top = replace(m_top, topPart(), 0);
    m_bottom = replace(m_bottom, bottomPart(), 2);
    if (m_field->text() != m_view.customNSID()) m_field->setText(m_view.customNSID());
    m_customAdd->setEnabled(m_view.customAddEnabled());
}

QWidget* ModelsViewWidget::topPart() {
    auto* part = new QWidget(this);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* title = new QLabel(ModelsView::title, part);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Brand::accentText());
    title->setPalette(titlePalette);
    column->addWidget(title);
    column->addWidget(FormStyle::label(ModelsView::introText, FormStyle::Text::footnote));
    column->addWidget(FormStyle::label(ModelsView::formatText, FormStyle::Text::footnote));
    if (QWidget* banner = runtimeBanner()) column->addWidget(banner);
    column->addWidget(activeBox());
    column->addWidget(scheduleBox());
    column->addWidget(catalogBox());
    return part;
}

QWidget* ModelsViewWidget::bottomPart() {
    auto* part = new QWidget(this);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    const ModelManager& manager = m_view.manager();
    if (manager.busy()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        row->addWidget(spinner(part));
        row->addWidget(FormStyle::label(ModelsView::busyText, FormStyle::Text::footnote));
        row->addStretch();
        column->addLayout(row);
    }
    if (manager.error())
        column->addWidget(FormStyle::label(*manager.error(), FormStyle::Text::error));
    if (const auto& status = manager.loadStatus()) {
        const bool failed = status->kind == ModelManager::LoadStatus::Kind::failed;
        column->addWidget(FormStyle::label(status->text(), failed ? FormStyle::Text::error
                                                                  : FormStyle::Text::footnote));
    }
    return part;
}

QWidget* ModelsViewWidget::runtimeBanner() {
    const auto banner = m_view.runtimeBanner();
    if (banner.kind == ModelsView::RuntimeBanner::Kind::none) return nullptr;
    auto* box = new QGroupBox();
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    if (banner.kind == ModelsView::RuntimeBanner::Kind::progress) {
        auto* row = new QHBoxLayout();
        row->addWidget(spinner(box));
        QLabel* text = FormStyle::label(banner.text, FormStyle::Text::footnote, box);
        text->setWordWrap(false);
        row->addWidget(text, 1);
        layout->addLayout(row);
        return box;
    }
    const bool failed = banner.kind == ModelsView::RuntimeBanner::Kind::failure;
    layout->addWidget(
        FormStyle::label(banner.text, failed ? FormStyle::Text::error : FormStyle::Text::footnote));
    auto* button = new QPushButton(banner.buttonTitle, box);
    connect(button, &QPushButton::clicked, this, [this] { m_view.runBootstrap(); });
    layout->addWidget(button, 0, Qt::AlignLeft);
    return box;
}

QWidget* ModelsViewWidget::activeBox() {
    auto* box = new QGroupBox(QStringLiteral("Active"));
    auto* layout = new QVBoxLayout(box);
    const QStringList& models = m_view.manager().models();
    if (models.isEmpty())
        layout->addWidget(FormStyle::label(ModelsView::noModelsText, FormStyle::Text::footnote));
    for (const QString& nsid : models) {
        auto* row = new QHBoxLayout();
        row->addWidget(monospace(nsid, box), 1);
        auto* trash = new QToolButton(box);
        trash->setIcon(QIcon::fromTheme(QStringLiteral("user-trash")));
        trash->setText(QStringLiteral("Remove"));
        trash->setToolTip(QStringLiteral("Remove this model"));
        trash->setAccessibleName(QStringLiteral("Remove %1").arg(nsid));
        trash->setAutoRaise(true);
        trash->setEnabled(m_view.modelControlsEnabled());
        connect(trash, &QToolButton::clicked, this, [this, nsid] { m_view.remove(nsid); });
        row->addWidget(trash);
        layout->addLayout(row);
    }
    return box;
}

QWidget* ModelsViewWidget::scheduleBox() {
    auto* box = new QGroupBox(QStringLiteral("Per-model schedule"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    layout->addWidget(FormStyle::label(ModelsView::scheduleIntroText, FormStyle::Text::footnote));
    if (const auto warning = m_view.scheduleWarning())
        layout->addWidget(FormStyle::label(*warning, FormStyle::Text::warning));
    const QStringList& models = m_view.manager().models();
    if (models.isEmpty())
        layout->addWidget(
            FormStyle::label(ModelsView::scheduleEmptyText, FormStyle::Text::footnote));
    const bool enabled = m_view.modelControlsEnabled();
    for (const QString& nsid : models) {
        const bool custom = m_view.schedules().count(nsid) > 0;
        auto* line = new QHBoxLayout();
        line->addWidget(monospace(nsid, box), 1);
        auto* toggle = new QCheckBox(QStringLiteral("Custom hours"), box);
        toggle->setAccessibleName(QStringLiteral("Custom hours for %1").arg(nsid));
        toggle->setChecked(custom);
        toggle->setEnabled(enabled);
        connect(toggle, &QCheckBox::toggled, this,
                [this, nsid](bool on) { m_view.setCustomHours(nsid, on); });
        line->addWidget(toggle);
        layout->addLayout(line);
        if (!custom) continue;
        const auto window = m_view.window(nsid);
        auto* hours = new QHBoxLayout();
        hours->setSpacing(6);
        QLabel* fromLabel = FormStyle::label(QStringLiteral("from"), FormStyle::Text::caption, box);
        QLabel* toLabel = FormStyle::label(QStringLiteral("to"), FormStyle::Text::caption, box);
        hours->addWidget(fromLabel);
        QComboBox* from = hourPicker(window.start, enabled, box);
        QComboBox* to = hourPicker(window.end, enabled, box);
        fromLabel->setBuddy(from);
        toLabel->setBuddy(to);
        from->setAccessibleName(QStringLiteral("Serve %1 from").arg(nsid));
        to->setAccessibleName(QStringLiteral("Serve %1 until").arg(nsid));
        connect(from, &QComboBox::activated, this,
                [this, nsid](int hour) { m_view.setHour(nsid, true, hour); });
        connect(to, &QComboBox::activated, this,
                [this, nsid](int hour) { m_view.setHour(nsid, false, hour); });
        hours->addWidget(from);
        hours->addWidget(toLabel);
        hours->addWidget(to);
        hours->addStretch();
        layout->addLayout(hours);
    }
    return box;
}

QWidget* ModelsViewWidget::catalogBox() {
    auto* box = new QGroupBox(QStringLiteral("Add from catalog"));
    auto* layout = new QVBoxLayout(box);
    for (const auto& row : m_view.catalogRows()) {
        auto* rowWidget = new QWidget(box);
        auto* rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        auto* text = new QVBoxLayout();
        text->setSpacing(1);
        auto* labelLine = new QHBoxLayout();
        labelLine->setSpacing(6);
        QLabel* label = FormStyle::label(row.entry.label, FormStyle::Text::caption, rowWidget);
        label->setWordWrap(false);
        QFont font = label->font();
        font.setBold(row.recommended);
        label->setFont(font);
        labelLine->addWidget(label);
        if (row.recommended) {
            QLabel* badge =
                FormStyle::label(ModelsView::recommendedBadge, FormStyle::Text::caption, rowWidget);
            QColor fill = Brand::accent();
            fill.setAlphaF(0.15);
            badge->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 7px; padding: 1px 5px;")
                    .arg(fill.name(QColor::HexArgb)));
            labelLine->addWidget(badge);
        }
        labelLine->addStretch();
        text->addLayout(labelLine);
        QLabel* nsid = monospace(row.entry.nsid, rowWidget);
        FormStyle::apply(nsid, FormStyle::Text::caption);
        nsid->setWordWrap(false);
        text->addWidget(nsid);
        text->addWidget(FormStyle::label(
            row.note.text, row.note.fits ? FormStyle::Text::caption : FormStyle::Text::warning,
            rowWidget));
        rowLayout->addLayout(text, 1);
        auto* add = new QPushButton(QStringLiteral("Add"), rowWidget);
        add->setEnabled(row.addEnabled);
        add->setAccessibleName(QStringLiteral("Add %1").arg(row.entry.label));
        connect(add, &QPushButton::clicked, this,
                [this, nsid = row.entry.nsid] { m_view.addFromCatalog(nsid); });
        rowLayout->addWidget(add);
        if (row.opacity < 1.0) {
            auto* effect = new QGraphicsOpacityEffect(rowWidget);
            effect->setOpacity(row.opacity);
            rowWidget->setGraphicsEffect(effect);
        }
        layout->addWidget(rowWidget);
    }
    return box;
}

QWidget* ModelsViewWidget::customArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout();
    m_field = new QLineEdit(m_view.customNSID(), area);
    m_field->setPlaceholderText(ModelsView::customPlaceholder);
    m_field->setAccessibleName(QStringLiteral("Custom model"));
    m_customAdd = new QPushButton(QStringLiteral("Add"), area);
    m_customAdd->setAccessibleName(QStringLiteral("Add custom model"));
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_view.setCustomNSID(text); });
    connect(m_customAdd, &QPushButton::clicked, this, [this] { m_view.addCustom(); });
    row->addWidget(m_field, 1);
    row->addWidget(m_customAdd);
    layout->addLayout(row);
    auto* link = FormStyle::label(
        QStringLiteral("Browse MLX models at <a href=\"%1\">%2</a>. Find a model elsewhere? Look "
                       "for an MLX (4-bit) conversion \u2014 the original PyTorch repo won't load.")
            .arg(ModelsView::hubUrl, ModelsView::hubLinkText()),
        FormStyle::Text::caption, area);
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    layout->addWidget(link);
    return area;
}
