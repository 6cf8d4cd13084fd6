/*
 * Builds the settings form once, section by section, and wires its controls to the setters of a
 * PreferencesView. Edits flow from a control to the model, and the model's changed signal brings
 * render(), which copies the stored values back into the same controls. So that a redraw does not
 * come back as an edit, the wiring either uses signals that only the user's actions emit or
 * render() blocks the control's signals while it writes. All sections have to exist before the
 * first render(), which uses their controls without null checks.
 */
#include "ui/PreferencesWidget.h"

#include "core/base/HourLabel.h"
#include "core/base/PlatformWording.h"
#include "core/windows/PreferencesView.h"
#include "ui/FlowLayout.h"
#include "ui/FormStyle.h"
#include "ui/WrappingCheckBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The macro only marks these strings for the translation tools; tr() looks them up when a section
// is built. The context has to match the class whose tr() is used, or the lookup falls back to the
// English text.
const char* const appliedText =
    QT_TRANSLATE_NOOP("PreferencesWidget", "Applied \u2014 agent restarted");
const char* const renamedText =
    QT_TRANSLATE_NOOP("PreferencesWidget", "Renamed \u2014 agent restarted");
const char* const applyTitle = QT_TRANSLATE_NOOP("PreferencesWidget", "Apply & restart agent");

// Between the pickers of a row, and between a row's lines where a narrow window wraps it.
constexpr int pickerSpacing = 12;
constexpr int wordSpacing = 6;
constexpr int lineSpacing = 6;

// A label and its control, kept together on one line of a row that wraps.
QWidget* labelled(QWidget* label, QWidget* control, QWidget* parent) {
    auto* pair = new QWidget(parent);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wordSpacing);
    // Adding them to this layout makes pair their parent, whatever parent they were created with,
    // so the two move, wrap and hide as one widget.
    layout->addWidget(label);
    layout->addWidget(control);
    return pair;
}

// Row index and hour are the same number, 0 to 23: row 13 is hour 13. The activated handlers store
// the index as the hour and render() selects by it, so an extra row or another order would store
// wrong hours.
QComboBox* hourPicker(QWidget* parent) {
    auto* picker = new QComboBox(parent);
    for (int hour = 0; hour < 24; ++hour)
        picker->addItem(hourLabel(hour), hour);
    picker->setFixedWidth(170);
    return picker;
}

// A button with its confirmation beside it, hidden until the apply has finished, and the
// progress line shown while this section's apply runs.
QWidget* applyRow(const QString& title, PreferencesWidget::ApplyRow& parts,
                  const QString& confirmationText, const std::function<void()>& action,
                  QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The widgets are handed back through parts, the section's ApplyRow member, because render()
    // needs them again long after the row is built.
    parts.button = new QPushButton(FormStyle::buttonTitle(title), row);
    // With row as the context object the connection ends when the row is destroyed, so the action,
    // which captures the form, is not called after that.
    QObject::connect(parts.button, &QPushButton::clicked, row, action);
    parts.confirmation = FormStyle::label(confirmationText, FormStyle::Text::footnote, row);
    // Both labels start hidden. render() later shows at most one of them, the progress line taking
    // precedence over the confirmation.
    parts.confirmation->setVisible(false);
    parts.progress =
        FormStyle::label(PreferencesView::applyingText(), FormStyle::Text::footnote, row);
    parts.progress->setVisible(false);
    layout->addWidget(parts.button);
    layout->addWidget(parts.confirmation);
    layout->addWidget(parts.progress);
    layout->addStretch();
    return row;
}

// Values are taken when the owner finishes typing, so a level is never clamped half-typed.
QSpinBox* numberPicker(int low, int high, const QString& suffix, const QString& name,
                       QWidget* parent) {
    auto* picker = new QSpinBox(parent);
    picker->setRange(low, high);
    picker->setSuffix(suffix);
    // With tracking off, valueChanged waits for Enter, loss of focus or a step by the arrows:
    // typing 85 reports 85 once, without an 8 in between.
    picker->setKeyboardTracking(false);
    picker->setAccessibleName(name);
    return picker;
}

} // namespace

PreferencesWidget::PreferencesWidget(PreferencesView& view, QWidget* parent)
    : QWidget(parent)
    , m_view(view) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(machineSection());
    layout->addWidget(networkSection());
    layout->addWidget(scheduleSection());
    layout->addWidget(conditionsSection());
    layout->addWidget(startupSection());
    layout->addStretch();
    connect(&m_view, &PreferencesView::changed, this, &PreferencesWidget::render);
    // The first fill is done by hand, since the connection above only brings changes made from now
    // on.
    render();
}

// The fields outlive this part of the object: one losing focus as it goes must not store.
PreferencesWidget::~PreferencesWidget() {
    // QWidget's destructor deletes the child fields after this class's own part is gone, and a
    // focused field may still emit editingFinished then. Its handler would reach m_view through a
    // half-destroyed object. This cuts just the connections whose context is this form, which are
    // the ones made in finishEditing().
    for (QLineEdit* field : {m_machineName, m_console, m_advisor})
        disconnect(field, nullptr, this, nullptr);
}

QWidget* PreferencesWidget::machineSection() {
    auto* box = new QGroupBox(tr("This machine"), this);
    auto* form = new QFormLayout(box);
    m_machineName = new QLineEdit(box);
    m_machineName->setPlaceholderText(PreferencesView::machineNamePlaceholder());
    // textEdited comes from the user's typing and not from setText(), so render() can refill the
    // field without storing anything.
    connect(m_machineName, &QLineEdit::textEdited, &m_view, &PreferencesView::setMachineName);
    finishEditing(
        m_machineName, [this] { return m_view.machineName(); },
        [this](const QString& name) { m_view.setMachineName(name); });
    form->addRow(tr("Machine name"), m_machineName);
    form->addRow(applyRow(
        tr("Rename & restart agent"), m_nameApply, tr(renamedText),
        [this] { m_view.renameAndRestart(); }, box));
    form->addRow(
        FormStyle::label(tr("How this machine appears to requesters. Leave blank to use the system "
                            "hostname."),
                         FormStyle::Text::footnote, box));
    return box;
}

QWidget* PreferencesWidget::networkSection() {
    auto* box = new QGroupBox(tr("Network"), this);
    auto* form = new QFormLayout(box);
    m_console = new QLineEdit(box);
    m_advisor = new QLineEdit(box);
    // Both addresses reach the model through their setters as they are typed, which is why the one
    // applyNetwork() below takes no arguments and a single button serves both fields.
    connect(m_console, &QLineEdit::textEdited, &m_view, &PreferencesView::setConsoleBaseUrl);
    connect(m_advisor, &QLineEdit::textEdited, &m_view, &PreferencesView::setAdvisorUrl);
    finishEditing(
        m_console, [this] { return m_view.consoleBaseUrl(); },
        [this](const QString& url) { m_view.setConsoleBaseUrl(url); });
    finishEditing(
        m_advisor, [this] { return m_view.advisorUrl(); },
        [this](const QString& url) { m_view.setAdvisorUrl(url); });
    form->addRow(tr("Console URL"), m_console);
    form->addRow(tr("Advisor URL"), m_advisor);
    form->addRow(applyRow(
        tr(applyTitle), m_networkApply, tr(appliedText), [this] { m_view.applyNetwork(); }, box));
    form->addRow(FormStyle::label(PlatformWording::current().networkFootnote,
                                  FormStyle::Text::footnote, box));
    return box;
}

QWidget* PreferencesWidget::scheduleSection() {
    auto* box = new QGroupBox(tr("Schedule"), this);
    auto* layout = new QVBoxLayout(box);
    m_limited = new WrappingCheckBox(tr("Only serve during set hours"), box);
    // toggled also fires when setChecked() changes the state in code, so render() has to block
    // this box's signals while it writes.
    connect(m_limited, &QCheckBox::toggled, &m_view, &PreferencesView::setScheduleLimited);
    layout->addWidget(m_limited);

    // Everything that only makes sense with limited hours sits in this one widget, so render() can
    // swap it for m_always in a single step.
    m_hours = new QWidget(box);
    auto* hoursLayout = new QVBoxLayout(m_hours);
    hoursLayout->setContentsMargins(0, 0, 0, 0);
    auto* pickers = new FlowLayout(pickerSpacing, lineSpacing);
    m_from = hourPicker(m_hours);
    m_to = hourPicker(m_hours);
    // activated reports a choice made by the user, not setCurrentIndex(), so render() needs no
    // blocker for the hour pickers. The index passed on is the hour itself.
    connect(m_from, &QComboBox::activated, this, [this](int index) { m_view.setIdleStart(index); });
    connect(m_to, &QComboBox::activated, this, [this](int index) { m_view.setIdleEnd(index); });
    // Screen readers on Linux name a combo box by its current item; the buddy labels it.
    auto* fromLabel = new QLabel(tr("From"), m_hours);
    fromLabel->setBuddy(m_from);
    m_from->setAccessibleName(tr("Serve from"));
    auto* toLabel = new QLabel(tr("To"), m_hours);
    toLabel->setBuddy(m_to);
    m_to->setAccessibleName(tr("Serve until"));
    pickers->addWidget(labelled(fromLabel, m_from, m_hours));
    pickers->addWidget(labelled(toLabel, m_to, m_hours));
    hoursLayout->addLayout(pickers);
    m_summary = FormStyle::label(QString(), FormStyle::Text::secondary, m_hours);
    hoursLayout->addWidget(m_summary);
    hoursLayout->addWidget(FormStyle::label(
        tr("Outside this window the agent disconnects and frees its inference engine."),
        FormStyle::Text::footnote, m_hours));
    layout->addWidget(m_hours);

    m_always =
        FormStyle::label(PlatformWording::current().servingAlways, FormStyle::Text::secondary, box);
    layout->addWidget(m_always);
    layout->addWidget(applyRow(
        tr(applyTitle), m_scheduleApply, tr(appliedText), [this] { m_view.applySchedule(); }, box));
    return box;
}

QWidget* PreferencesWidget::conditionsSection() {
    auto* box = new QGroupBox(tr("Pause automatically"), this);
    auto* layout = new QVBoxLayout(box);
    m_onBattery = new WrappingCheckBox(tr("Pause while on battery"), box);
    // clicked is emitted for the user's action and not for setChecked(), so writing the stored
    // state back does not count as a new choice.
    connect(m_onBattery, &QCheckBox::clicked, &m_view, &PreferencesView::setPauseOnBattery);
    layout->addWidget(m_onBattery);
    auto* levels = new FlowLayout(pickerSpacing, lineSpacing);
    m_stopLevel = numberPicker(1, 100, tr(" %"), tr("Pause at charge"), box);
    // The range starts at 2 so that even the lowest pause level, 1, leaves a higher level to
    // resume at. Nothing here links the two pickers: each passes its own value to the model.
    m_resumeLevel = numberPicker(2, 100, tr(" %"), tr("Resume at charge"), box);
    // Unlike clicked, valueChanged also fires for setValue(), so renderConditions() has to block
    // the three number pickers while it fills them.
    connect(m_stopLevel, &QSpinBox::valueChanged, &m_view, &PreferencesView::setBatteryStopLevel);
    connect(m_resumeLevel, &QSpinBox::valueChanged, &m_view,
            &PreferencesView::setBatteryResumeLevel);
    levels->addWidget(labelled(new QLabel(tr("Pause at"), box), m_stopLevel, box));
    levels->addWidget(labelled(new QLabel(tr("Resume at"), box), m_resumeLevel, box));
    layout->addLayout(levels);
    m_batterySummary = FormStyle::label(QString(), FormStyle::Text::footnote, box);
    layout->addWidget(m_batterySummary);

    m_inUse = new WrappingCheckBox(
        tr("Pause while I'm using %1").arg(PlatformWording::current().thisMachine), box);
    connect(m_inUse, &QCheckBox::clicked, &m_view, &PreferencesView::setPauseWhileInUse);
    layout->addWidget(m_inUse);
    auto* idle = new FlowLayout(wordSpacing, lineSpacing);
    m_idleMinutes = numberPicker(1, Settings::maxIdleResumeMinutes, tr(" min"),
                                 tr("Resume after minutes without input"), box);
    connect(m_idleMinutes, &QSpinBox::valueChanged, &m_view,
            &PreferencesView::setIdleResumeMinutes);
    // The row reads as one sentence, "Resume after 5 min without input", which is why its parts
    // are set apart by wordSpacing and not by the wider pickerSpacing.
    idle->addWidget(labelled(new QLabel(tr("Resume after"), box), m_idleMinutes, box));
    idle->addWidget(new QLabel(tr("without input"), box));
    layout->addLayout(idle);
    m_inUseSummary = FormStyle::label(QString(), FormStyle::Text::footnote, box);
    layout->addWidget(m_inUseSummary);
    return box;
}

QWidget* PreferencesWidget::startupSection() {
    auto* box = new QGroupBox(tr("Startup and tray"), this);
    auto* layout = new QVBoxLayout(box);
    m_startAtLogin = new WrappingCheckBox(tr("Start Tarnix when I log in"), box);
    // Only the owner's clicks switch it: a redraw from the stored value must not write again.
    connect(m_startAtLogin, &QCheckBox::clicked, &m_view, &PreferencesView::setStartAtLogin);
    layout->addWidget(m_startAtLogin);
    m_animateTrayIcon = new WrappingCheckBox(PreferencesView::animateTrayIconTitle(), box);
    connect(m_animateTrayIcon, &QCheckBox::clicked, &m_view, &PreferencesView::setAnimateTrayIcon);
    layout->addWidget(m_animateTrayIcon);
    return box;
}

// A field the owner is typing in keeps their text while another writer changes the setting;
// when they finish, their text is the newest edit and is stored again.
void PreferencesWidget::finishEditing(QLineEdit* field, std::function<QString()> stored,
                                      std::function<void(const QString&)> store) {
    // field, stored and store are captured by value because the handler runs long after this call
    // has returned.
    connect(field, &QLineEdit::editingFinished, this, [field, stored, store] {
        // editingFinished also comes when a field merely loses focus. Typing sets the modified
        // flag and setText() clears it, so an untouched field stops here and cannot overwrite a
        // newer stored value with its old text.
        if (!field->isModified()) return;
        // Cleared before store(), so that a render() brought on by the store may already sync this
        // field again.
        field->setModified(false);
        const QString text = field->text();
        // textEdited has usually stored the same text by now, and then nothing is left to do. They
        // differ when another writer came in between: the user types "lab", the setting becomes
        // "desk", and on leaving the field "lab" is stored again.
        if (text != stored()) store(text);
    });
}

void PreferencesWidget::render() {
    using Section = PreferencesView::Section;
    // A field with unfinished typing is left alone. Equal text is not set again either, because
    // setText() would move the cursor to the end and drop the selection and the undo history.
    const auto sync = [](QLineEdit* field, const QString& text) {
        if (!field->isModified() && field->text() != text) field->setText(text);
    };
    sync(m_machineName, m_view.machineName());
    sync(m_console, m_view.consoleBaseUrl());
    sync(m_advisor, m_view.advisorUrl());
    // The blocker lasts until render() returns. Without it, setChecked() would emit toggled and
    // the redraw would call setScheduleLimited() as if the user had clicked.
    const QSignalBlocker blockLimited(m_limited);
    m_limited->setChecked(m_view.scheduleLimited());
    const QSignalBlocker blockStartAtLogin(m_startAtLogin);
    m_startAtLogin->setChecked(m_view.startAtLogin());
    const QSignalBlocker blockAnimate(m_animateTrayIcon);
    m_animateTrayIcon->setChecked(m_view.animateTrayIcon());
    // Out-of-range stored hours select nothing rather than a wrong hour.
    m_from->setCurrentIndex(m_view.idleStart() >= 0 && m_view.idleStart() < 24 ? m_view.idleStart()
                                                                               : -1);
    // The last row is 23, so a stored 24 gives -1 and an empty picker, while 0 is a valid hour and
    // selects the first row.
    m_to->setCurrentIndex(m_view.idleEnd() >= 0 && m_view.idleEnd() < 24 ? m_view.idleEnd() : -1);
    m_hours->setVisible(m_view.scheduleLimited());
    m_always->setVisible(!m_view.scheduleLimited());
    m_summary->setText(m_view.scheduleSummary());
    // applyEnabled() gives one answer for the three buttons, so they switch on and off together,
    // while the progress line appears only in the section that applying() names. A confirmation
    // left from an earlier apply is hidden while its section runs again.
    const auto renderApply = [this](const ApplyRow& row, bool applied, Section section) {
        const bool running = m_view.applying() == section;
        row.button->setEnabled(m_view.applyEnabled());
        row.progress->setVisible(running);
        row.confirmation->setVisible(applied && !running);
    };
    renderApply(m_nameApply, m_view.nameApplied(), Section::machineName);
    renderApply(m_networkApply, m_view.networkApplied(), Section::network);
    renderApply(m_scheduleApply, m_view.scheduleApplied(), Section::schedule);
    renderConditions();
}

void PreferencesWidget::renderConditions() {
    // The blockers in this method all hold until it returns. They matter most for the number
    // pickers: setValue() clamps to the range, so a stored pause level of 0 would show as 1, and
    // the blocked signal keeps that 1 from being written to the model.
    const QSignalBlocker blockBattery(m_onBattery);
    m_onBattery->setChecked(m_view.pauseOnBattery());
    const QSignalBlocker blockStop(m_stopLevel);
    m_stopLevel->setValue(m_view.batteryStopLevel());
    const QSignalBlocker blockResume(m_resumeLevel);
    const auto resume = m_view.batteryResumeLevel();
    // The resume level is optional. Without one the picker is disabled and goes on showing its
    // previous number, which then says nothing about the stored setting.
    m_resumeLevel->setEnabled(m_view.pauseOnBattery() && resume.has_value());
    if (resume) m_resumeLevel->setValue(*resume);
    m_stopLevel->setEnabled(m_view.pauseOnBattery());
    m_batterySummary->setText(m_view.batterySummary());
    const QSignalBlocker blockInUse(m_inUse);
    m_inUse->setChecked(m_view.pauseWhileInUse());
    const QSignalBlocker blockMinutes(m_idleMinutes);
    m_idleMinutes->setValue(m_view.idleResumeMinutes());
    // The minutes stay visible but locked while the pause is off, so the stored number can still
    // be read.
    m_idleMinutes->setEnabled(m_view.pauseWhileInUse());
    m_inUseSummary->setText(m_view.inUseSummary());
}
