#include "platform/qt/notifierlinewait.h"

#include <poll.h>

#include <QElapsedTimer>
#include <algorithm>
#include <utility>

namespace {

// A reply is usually due within this long of its command (a block sum's, at 19 200 baud, in 8 ms;
// a USB adapter may hold it a few more): so long is awaited on the descriptor alone, as a turn of
// the event loop costs more than such a wait. The window has its turn between exchanges, so a
// click waits no longer than a frame.
constexpr int kDirectWaitMs = 16;

}  // namespace

NotifierLineWait::NotifierLineWait() = default;

NotifierLineWait::~NotifierLineWait() = default;

void NotifierLineWait::watch(int fd) {
  if (fd == m_fd && m_reader) return;
  forget(m_fd);
  m_fd = fd;
  m_reader = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  m_writer = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  m_writer->setEnabled(false);
  QObject::connect(m_reader.get(), &QSocketNotifier::activated, m_reader.get(), [this] {
    // Bytes nobody waits for (or that woke their wait already, while an event handler runs
    // within it) would wake the event loop again and again until read.
    if (m_running.empty() || m_running.back()->woken()) m_reader->setEnabled(false);
    wakeInnermost();
  });
  QObject::connect(m_writer.get(), &QSocketNotifier::activated, m_writer.get(), [this] { wakeInnermost(); });
}

bool NotifierLineWait::waitFor(int fd, bool input, bool output, int ms) {
  if (fd < 0) {
    pause(ms);
    return false;
  }
  if (input && !output) {
    QElapsedTimer clock;
    clock.start();
    pollfd line{fd, POLLIN, 0};
    if (::poll(&line, 1, std::clamp(ms, 0, kDirectWaitMs)) > 0) return true;
    ms -= static_cast<int>(clock.elapsed());
    if (ms <= 0) return false;
  }
  watch(fd);
  // The reader stays on after a wait for input (switching it costs the event loop a wake-up
  // each time): bytes that come while nobody waits switch it off. A wait for output alone
  // leaves it as it found it.
  const bool wasReading = m_reader->isEnabled();
  if (m_reader->isEnabled() != input) m_reader->setEnabled(input);
  if (output) m_writer->setEnabled(true);
  m_lineNews = false;
  run(ms);
  const bool news = std::exchange(m_lineNews, false);
  // The port may have closed meanwhile, and its notifiers with it.
  if (m_fd != fd || !m_reader) return false;
  if (m_writer->isEnabled()) m_writer->setEnabled(false);
  if (!input && wasReading) m_reader->setEnabled(true);
  return news;
}

void NotifierLineWait::pause(int ms) {
  // Nothing watched: what arrives meanwhile waits in the driver.
  const bool wasReading = m_reader && m_reader->isEnabled();
  const bool wasWriting = m_writer && m_writer->isEnabled();
  if (wasReading) m_reader->setEnabled(false);
  if (wasWriting) m_writer->setEnabled(false);
  const int fd = m_fd;
  run(ms);
  if (m_fd != fd || !m_reader) return;
  if (wasReading && !m_reader->isEnabled()) m_reader->setEnabled(true);
  if (wasWriting && !m_writer->isEnabled()) m_writer->setEnabled(true);
}

void NotifierLineWait::run(int ms) {
  if (!m_wait.running()) {
    m_running.push_back(&m_wait);
    m_wait.run(ms);
  } else {
    EventWait nested;
    m_running.push_back(&nested);
    nested.run(ms);
  }
  m_running.pop_back();
}

void NotifierLineWait::wakeInnermost() {
  if (m_running.empty()) return;
  m_running.back()->wake();
  m_lineNews = true;
}

void NotifierLineWait::interrupt() {
  for (EventWait* wait : m_running) wait->wake();
}

void NotifierLineWait::forget(int fd) {
  if (fd != m_fd || fd < 0) return;
  // Never left watching a closed descriptor (its number may be reused by the next open).
  m_reader.reset();
  m_writer.reset();
  m_fd = -1;
}
