#include "core/menubar/NumberedChoice.h"

bool NumberedChoice::changedJustNow() const {
    return m_changedAt && m_changedAt->msecsTo(m_clock.now()) < m_policy.readingTime.count();
}

void NumberedChoice::printed(QStringList items) {
    if (items == m_items) return;
    // Changes in quick succession are weighed against the list read before the first of them;
    // a first list replaces nothing that could be misread.
    if (!changedJustNow()) m_before = m_items;
    const bool first = m_items.isEmpty();
    m_items = std::move(items);
    if (!first) m_changedAt = m_clock.now();
}

NumberedChoice::Result NumberedChoice::choose(int number) {
    if (number < 1 || number > m_items.size()) return {Verdict::outOfRange};
    const int index = number - 1;
    if (changedJustNow() && (index >= m_before.size() || m_before.at(index) != m_items.at(index))) {
        m_changedAt.reset();
        return {Verdict::stale};
    }
    return {Verdict::chosen, index};
}
