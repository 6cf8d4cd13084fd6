/*
 * Shows the models page and keeps it in step with a ModelsView, which holds the state. The
 * constructor builds each section once and keeps pointers to the parts that change; every changed
 * signal then runs render(), which copies the view's state into those parts. User actions go the
 * other way, as calls on the view, and the widgets wait for the next render to follow. The rows
 * for active models and schedules are rebuilt when the list of models differs, and otherwise
 * updated in place.
 */
#include "ui/ModelsViewWidget.h"

#include "core/base/HourLabel.h"
#include "core/windows/ModelsView.h"
#include "ui/Brand.h"
#include "ui/ElidedLabel.h"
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
#include <QSignalBlocker>
#include <QToolButton>

namespace {

constexpr int hourPickerWidth = 116;

ElidedLabel* elided(const QString& text, int maxLines, FormStyle::Text style, QWidget* parent) {
    auto* label = new ElidedLabel(maxLines, parent);
    FormStyle::apply(label, style);
    // apply() turns word wrap on for every style but body, so it has to be turned off afterwards.
    label->setWordWrap(false);
    label->setFullText(text);
    return label;
}

// A model id on one line, shortened in the middle when the row is too narrow.
ElidedLabel* monospace(const QString& text, FormStyle::Text style, QWidget* parent) {
    ElidedLabel* label = elided(text, ElidedLabel::oneLine, style, parent);
    QFont font = label->font();
    font.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt pick another fixed-width font where no family has the name above.
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    return label;
}

QProgressBar* spinner(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An empty range makes the bar a busy indicator with no percentage.
    bar->setRange(0, 0);
    bar->setFixedSize(48, 10);
    bar->setTextVisible(false);
    return bar;
}

QComboBox* hourPicker(QWidget* parent) {
    auto* picker = new QComboBox(parent);
    // Hours are added in order from 0, so an item's index equals its hour. setHour() and the
    // activated handlers in scheduleRow() depend on that.
    for (int hour = 0; hour < 24; ++hour)
        picker->addItem(hourLabel(hour), hour);
    picker->setFixedWidth(hourPickerWidth);
    return picker;
}

void setHour(QComboBox* picker, int hour) {
    // An hour outside 0 to 23 clears the selection: 23 selects the last item, 24 gives -1 and an
    // empty picker.
    const int index = hour >= 0 && hour < 24 ? hour : -1;
    if (picker->currentIndex() != index) picker->setCurrentIndex(index);
}

void enable(QWidget* widget, bool enabled) {
    if (widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

// Rows of a list that changed go later, not now: the click that led here may still be running
// in them.
void dropChildren(QWidget* container) {
    // Direct children are enough, since deleting a row takes its contents with it. Hiding them
    // first keeps the old rows from showing beside the new ones until the event loop deletes them.
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // The layout goes at once, because a widget accepts no second layout while it has one and the
    // rebuild installs its own. On the first build there is none, and deleting null does nothing.
    delete container->layout();
}

} // namespace

ModelsViewWidget::ModelsViewWidget(ModelsView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_layout(new QVBoxLayout(this)) {
    setMinimumWidth(460);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(14);
    // The section builders set the member pointers that render() dereferences, so all of them must
    // run before the first render below.
    m_layout->addWidget(header());
    m_layout->addWidget(runtimeBanner());
    m_layout->addWidget(activeBox());
    m_layout->addWidget(scheduleBox());
    m_layout->addWidget(catalogBox());
    m_layout->addWidget(customArea());
    m_layout->addWidget(statusArea());
    m_layout->addStretch();
    connect(&m_view, &ModelsView::changed, this, &ModelsViewWidget::render);
    render();
}

void ModelsViewWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on each show, not just the first, so the view hears every time the page comes up.
    m_view.shown();
}

// May run at any time and any number of times: each part sets its widgets from the view's present
// state, mostly skipping those that already match, so a render does not disturb what the user is
// doing.
void ModelsViewWidget::render() {
    renderBanner();
    renderActive();
    renderSchedules();
    renderCatalog();
    renderCustom();
    renderStatus();
}

QWidget* ModelsViewWidget::header() {
    auto* part = new QWidget(this);
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* title = FormStyle::label(ModelsView::title(), FormStyle::Text::body, part);
    QFont titleFont = title->font();
    // The title is one and a half times the body size: 15 points for a body of 10.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Brand::accentText());
    title->setPalette(titlePalette);
    column->addWidget(title);
    column->addWidget(FormStyle::label(ModelsView::introText(), FormStyle::Text::footnote, part));
    column->addWidget(FormStyle::label(ModelsView::formatText(), FormStyle::Text::footnote, part));
    return part;
}

// Builds the parts for every kind of banner at once; renderBanner() then shows those that the
// present kind needs.
QGroupBox* ModelsViewWidget::runtimeBanner() {
    m_banner = new QGroupBox(this);
    m_banner->setObjectName(QStringLiteral("runtimeBanner"));
    auto* layout = new QVBoxLayout(m_banner);
    layout->setSpacing(8);
    m_bannerProgress = new QWidget(m_banner);
    auto* row = new QHBoxLayout(m_bannerProgress);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(spinner(m_bannerProgress));
    m_progressText = elided({}, ElidedLabel::oneLine, FormStyle::Text::footnote, m_bannerProgress);
    m_progressText->setObjectName(QStringLiteral("runtimeProgress"));
    row->addWidget(m_progressText, 1);
    layout->addWidget(m_bannerProgress);
    m_bannerText = elided({}, ElidedLabel::unlimited, FormStyle::Text::footnote, m_banner);
    m_bannerText->setObjectName(QStringLiteral("runtimeText"));
    layout->addWidget(m_bannerText);
    m_bannerButton = new QPushButton(m_banner);
    connect(m_bannerButton, &QPushButton::clicked, this, [this] { m_view.runBootstrap(); });
    layout->addWidget(m_bannerButton, 0, Qt::AlignLeft);
    return m_banner;
}

// Progress shows the spinner row, failure and offer show the text with its button, and none hides
// the whole box.
void ModelsViewWidget::renderBanner() {
    using Kind = ModelsView::RuntimeBanner::Kind;
    const auto banner = m_view.runtimeBanner();
    m_banner->setVisible(banner.kind != Kind::none);
    m_bannerProgress->setVisible(banner.kind == Kind::progress);
    const bool message = banner.kind == Kind::failure || banner.kind == Kind::offer;
    m_bannerText->setVisible(message);
    m_bannerButton->setVisible(message);
    if (banner.kind == Kind::progress) m_progressText->setFullText(banner.text);
    // Past this point are just the text and button, which are hidden for the other kinds; their
    // old contents can stay until the next message.
    if (!message) return;
    const bool failed = banner.kind == Kind::failure;
    const auto style = failed ? FormStyle::Text::error : FormStyle::Text::footnote;
    // The style is remembered so that font and palette are set again only when the banner turns
    // from offer to failure or back.
    if (m_bannerStyle != style) {
        m_bannerStyle = style;
        FormStyle::apply(m_bannerText, style);
        // apply() has just turned wrapping on again for this label, undoing what elided() set.
        m_bannerText->setWordWrap(false);
    }
    // A failure text can be long, so it is held to a fixed number of lines; an offer is shown
    // whole.
    m_bannerText->setMaxLines(failed ? runtimeFailureLines : ElidedLabel::unlimited);
    m_bannerText->setFullText(banner.text);
    // The button's text() returns the title with its doubled "&", so the escaped form is the one
    // to compare.
    const QString title = FormStyle::buttonTitle(banner.buttonTitle);
    if (m_bannerButton->text() != title) m_bannerButton->setText(title);
}

QGroupBox* ModelsViewWidget::activeBox() {
    auto* box = new QGroupBox(tr("Active"), this);
    auto* layout = new QVBoxLayout(box);
    m_noModels = FormStyle::label(ModelsView::noModelsText(), FormStyle::Text::footnote, box);
    layout->addWidget(m_noModels);
    m_activeRows = new QWidget(box);
    layout->addWidget(m_activeRows);
    return box;
}

void ModelsViewWidget::renderActive() {
    const QStringList& models = m_view.manager().models();
    m_noModels->setVisible(models.isEmpty());
    // The missing layout marks the first render. With no models the new list equals the initially
    // empty m_activeModels, and the comparison alone would skip the first build.
    if (models != m_activeModels || m_activeRows->layout() == nullptr) rebuildActiveRows(models);
    for (QToolButton* trash : m_trash)
        enable(trash, m_view.modelControlsEnabled());
}

void ModelsViewWidget::rebuildActiveRows(const QStringList& models) {
    dropChildren(m_activeRows);
    m_activeModels = models;
    // The old buttons are about to be deleted, so their pointers must leave the list before
    // renderActive() walks it again.
    m_trash.clear();
    auto* layout = new QVBoxLayout(m_activeRows);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString& nsid : models) {
        auto* rowWidget = new QWidget(m_activeRows);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(monospace(nsid, FormStyle::Text::body, rowWidget), 1);
        auto* trash = new QToolButton(rowWidget);
        trash->setIcon(QIcon::fromTheme(QStringLiteral("user-trash")));
        // The button shows its icon alone; this text appears in its place when the icon theme has
        // no such icon.
        trash->setText(tr("Remove"));
        trash->setToolTip(tr("Remove this model"));
        trash->setAccessibleName(tr("Remove %1").arg(nsid));
        trash->setAutoRaise(true);
        // The id is captured by value, since the handler outlives the loop and the list it came
        // from.
        connect(trash, &QToolButton::clicked, this, [this, nsid] { m_view.remove(nsid); });
        row->addWidget(trash);
        m_trash.append(trash);
        layout->addWidget(rowWidget);
    }
}

QGroupBox* ModelsViewWidget::scheduleBox() {
    auto* box = new QGroupBox(tr("Per-model schedule"), this);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    // Created without a parent: adding it to the box's layout gives it one, and with it an owner.
    layout->addWidget(FormStyle::label(ModelsView::scheduleIntroText(), FormStyle::Text::footnote));
    m_scheduleWarning = FormStyle::label({}, FormStyle::Text::warning, box);
    m_scheduleWarning->setObjectName(QStringLiteral("scheduleWarning"));
    layout->addWidget(m_scheduleWarning);
    m_scheduleEmpty = FormStyle::label(ModelsView::scheduleEmptyText(), FormStyle::Text::footnote);
    layout->addWidget(m_scheduleEmpty);
    m_scheduleRows = new QWidget(box);
    layout->addWidget(m_scheduleRows);
    return box;
}

// Follows the same pattern as renderActive(), then brings each row's checkbox, pickers and enabled
// state in line with the view.
void ModelsViewWidget::renderSchedules() {
    const auto warning = m_view.scheduleWarning();
    m_scheduleWarning->setVisible(warning.has_value());
    if (warning && m_scheduleWarning->text() != *warning) m_scheduleWarning->setText(*warning);
    const QStringList& models = m_view.manager().models();
    m_scheduleEmpty->setVisible(models.isEmpty());
    if (models != m_scheduleModels || m_scheduleRows->layout() == nullptr)
        rebuildScheduleRows(models);
    const bool enabled = m_view.modelControlsEnabled();
    for (const ScheduleRow& row : m_schedules) {
        // A model has custom hours exactly when the schedules hold an entry for it.
        const bool custom = m_view.schedules().count(row.nsid) > 0;
        if (row.toggle->isChecked() != custom) {
            // setChecked() emits toggled, which would call setCustomHours() as if the user had
            // clicked. The pickers need no such guard, as activated is emitted for a user's choice
            // and not for setCurrentIndex().
            const QSignalBlocker quiet(row.toggle);
            row.toggle->setChecked(custom);
        }
        enable(row.toggle, enabled);
        row.hours->setVisible(custom);
        // The hours are set for hidden pickers too, so they are already right when the row is
        // opened.
        const auto window = m_view.window(row.nsid);
        setHour(row.from, window.start);
        setHour(row.to, window.end);
        enable(row.from, enabled);
        enable(row.to, enabled);
    }
}

void ModelsViewWidget::rebuildScheduleRows(const QStringList& models) {
    dropChildren(m_scheduleRows);
    m_scheduleModels = models;
    // Cleared together with the widgets, as each entry points into a row that is going away.
    m_schedules.clear();
    auto* layout = new QVBoxLayout(m_scheduleRows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const QString& nsid : models) {
        auto* rowWidget = new QWidget(m_scheduleRows);
        m_schedules.append(scheduleRow(nsid, rowWidget));
        layout->addWidget(rowWidget);
    }
}

// Fills the given parent with one model's controls and returns pointers to those that
// renderSchedules() updates. The widgets belong to the parent, so the returned struct owns
// nothing. State is not set here: the render that asked for the rebuild does it right after.
ModelsViewWidget::ScheduleRow ModelsViewWidget::scheduleRow(const QString& nsid, QWidget* parent) {
    ScheduleRow row{nsid};
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    auto* line = new QHBoxLayout();
    line->addWidget(monospace(nsid, FormStyle::Text::caption, parent), 1);
    row.toggle = new QCheckBox(tr("Custom hours"), parent);
    row.toggle->setAccessibleName(tr("Custom hours for %1").arg(nsid));
    connect(row.toggle, &QCheckBox::toggled, this,
            [this, nsid](bool on) { m_view.setCustomHours(nsid, on); });
    line->addWidget(row.toggle);
    column->addLayout(line);

    // Checkbox and pickers sit in separate parts, so the hours can be hidden as one while the
    // model's line stays.
    row.hours = new QWidget(parent);
    auto* hours = new QHBoxLayout(row.hours);
    hours->setContentsMargins(0, 0, 0, 0);
    hours->setSpacing(6);
    QLabel* fromLabel = FormStyle::label(QStringLiteral("from"), FormStyle::Text::caption);
    QLabel* toLabel = FormStyle::label(QStringLiteral("to"), FormStyle::Text::caption);
    hours->addWidget(fromLabel);
    row.from = hourPicker(row.hours);
    row.to = hourPicker(row.hours);
    // Screen readers read a combo box by its current item: the label names it.
    fromLabel->setBuddy(row.from);
    toLabel->setBuddy(row.to);
    row.from->setAccessibleName(tr("Serve %1 from").arg(nsid));
    row.to->setAccessibleName(tr("Serve %1 until").arg(nsid));
    // activated passes the item's index, which is the hour itself. The flag tells the ends apart,
    // true for the start and false for the end: choosing 22 in the second picker calls
    // setHour(nsid, false, 22).
    connect(row.from, &QComboBox::activated, this,
            [this, nsid](int hour) { m_view.setHour(nsid, true, hour); });
    connect(row.to, &QComboBox::activated, this,
            [this, nsid](int hour) { m_view.setHour(nsid, false, hour); });
    hours->addWidget(row.from);
    hours->addWidget(toLabel);
    hours->addWidget(row.to);
    hours->addStretch();
    column->addWidget(row.hours);
    return row;
}

// Builds the catalog rows once, from the constructor. Later renders touch just the Add buttons,
// which m_catalog keeps with their ids.
QGroupBox* ModelsViewWidget::catalogBox() {
    auto* box = new QGroupBox(tr("Add from catalog"), this);
    auto* layout = new QVBoxLayout(box);
    // The catalog and the machine's memory do not change while the program runs.
    for (const auto& row : m_view.catalogRows()) {
        auto* rowWidget = new QWidget(box);
        auto* rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        auto* text = new QVBoxLayout();
        text->setSpacing(1);
        auto* labelLine = new QHBoxLayout();
        labelLine->setSpacing(6);
        QLabel* label = FormStyle::label(row.entry.label, FormStyle::Text::caption, rowWidget);
        // The name stays on one line, so the badge can sit right beside it.
        label->setWordWrap(false);
        QFont font = label->font();
        font.setBold(row.recommended);
        label->setFont(font);
        labelLine->addWidget(label);
        if (row.recommended) {
            QLabel* badge = FormStyle::label(ModelsView::recommendedBadge(),
                                             FormStyle::Text::caption, rowWidget);
            // The badge is filled with the accent colour at 15% opacity. HexArgb writes the alpha
            // first, so the value starts with "#26"; the default name format would drop it and
            // give a solid fill.
            QColor fill = Brand::accent();
            fill.setAlphaF(0.15);
            badge->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 7px; padding: 1px 5px;")
                    .arg(fill.name(QColor::HexArgb)));
            labelLine->addWidget(badge);
        }
        labelLine->addStretch();
        text->addLayout(labelLine);
        text->addWidget(monospace(row.entry.nsid, FormStyle::Text::caption, rowWidget));
        // A model whose note says it does not fit gets the warning ink, but its row stays in the
        // list.
        text->addWidget(FormStyle::label(
            row.note.text, row.note.fits ? FormStyle::Text::caption : FormStyle::Text::warning,
            rowWidget));
        rowLayout->addLayout(text, 1);
        auto* add = new QPushButton(tr("Add"), rowWidget);
        add->setAccessibleName(tr("Add %1").arg(row.entry.label));
        connect(add, &QPushButton::clicked, this,
                [this, nsid = row.entry.nsid] { m_view.addFromCatalog(nsid); });
        rowLayout->addWidget(add);
        m_catalog.append({row.entry.nsid, add});
        // Rows at full opacity get no effect, which would make them draw through an extra pass.
        // The row widget takes ownership of the effect.
        if (row.opacity < 1.0) {
            auto* effect = new QGraphicsOpacityEffect(rowWidget);
            effect->setOpacity(row.opacity);
            rowWidget->setGraphicsEffect(effect);
        }
        layout->addWidget(rowWidget);
    }
    return box;
}

// Asks the view about each id separately, so one entry can be disabled while its neighbours stay
// available.
void ModelsViewWidget::renderCatalog() {
    for (const CatalogButton& button : m_catalog)
        enable(button.add, m_view.catalogAddEnabled(button.nsid));
}

QWidget* ModelsViewWidget::customArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout();
    m_field = new QLineEdit(m_view.customNSID(), area);
    m_field->setPlaceholderText(ModelsView::customPlaceholder());
    m_field->setAccessibleName(tr("Custom model"));
    m_customAdd = new QPushButton(tr("Add"), area);
    m_customAdd->setAccessibleName(tr("Add custom model"));
    // textEdited is emitted for the user's typing but not for setText(), so the update in
    // renderCustom() does not come back here as an edit.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_view.setCustomNSID(text); });
    connect(m_customAdd, &QPushButton::clicked, this, [this] { m_view.addCustom(); });
    row->addWidget(m_field, 1);
    row->addWidget(m_customAdd);
    layout->addLayout(row);
    auto* link = FormStyle::label(
        tr("Browse MLX models at <a href=\"%1\">%2</a>. Find a model elsewhere? Look "
           "for an MLX (4-bit) conversion \u2014 the original PyTorch repo won't load.")
            .arg(ModelsView::hubUrl, ModelsView::hubLinkText()),
        FormStyle::Text::caption, area);
    // label() makes plain-text labels, which would show the anchor tag as written. The format is
    // changed here because this text needs its link.
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    layout->addWidget(link);
    return area;
}

void ModelsViewWidget::renderCustom() {
    // setText() moves the cursor to the end, so it must not run when the texts already agree:
    // someone typing in the middle of an id would lose their place at every render.
    if (m_field->text() != m_view.customNSID()) m_field->setText(m_view.customNSID());
    enable(m_customAdd, m_view.customAddEnabled());
}

QWidget* ModelsViewWidget::statusArea() {
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    m_busyRow = new QWidget(area);
    m_busyRow->setObjectName(QStringLiteral("busyRow"));
    auto* row = new QHBoxLayout(m_busyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(spinner(m_busyRow));
    row->addWidget(FormStyle::label(ModelsView::busyText(), FormStyle::Text::footnote, m_busyRow));
    row->addStretch();
    column->addWidget(m_busyRow);
    // Limited to errorLines lines, so a long error cannot push the rest of the page away.
    m_error = elided({}, errorLines, FormStyle::Text::error, area);
    m_error->setObjectName(QStringLiteral("modelsError"));
    column->addWidget(m_error);
    m_loadStatus = FormStyle::label({}, FormStyle::Text::footnote, area);
    m_loadStatus->setObjectName(QStringLiteral("loadStatus"));
    column->addWidget(m_loadStatus);
    return area;
}

// The busy row, the error and the load status are shown independently of each other, so more than
// one can be visible at once.
void ModelsViewWidget::renderStatus() {
    const ModelManager& manager = m_view.manager();
    m_busyRow->setVisible(manager.busy());
    m_error->setVisible(manager.error().has_value());
    // Without an error the label is hidden and its text emptied, so no old message is left in it.
    m_error->setFullText(manager.error().value_or(QString()));
    const auto& status = manager.loadStatus();
    m_loadStatus->setVisible(status.has_value());
    // With no status the label is already hidden, and its old text and style can wait for the next
    // one.
    if (!status) return;
    const bool failed = status->kind == ModelManager::LoadStatus::Kind::failed;
    const auto style = failed ? FormStyle::Text::error : FormStyle::Text::footnote;
    if (m_loadStyle != style) {
        m_loadStyle = style;
        // Wrapping stays as apply() sets it, unlike in the banner: this is an ordinary label that
        // shows its whole text over several lines.
        FormStyle::apply(m_loadStatus, style);
    }
    if (m_loadStatus->text() != status->text()) m_loadStatus->setText(status->text());
}
