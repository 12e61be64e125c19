#include "app/signalstop.h"

#include "app/wizardcontroller.h"
#include "engine/operationflags.h"
#include "pages/stopnotice.h"
#include "wizard/wizard.h"

SignalStop::SignalStop(CWizardController& controller, const OperationFlags& flags, Services services)
    : m_controller(controller), m_flags(flags), m_services(std::move(services)) {
  // Often enough that a shutdown's grace period is not spent waiting here.
  m_idleCheck.setInterval(20);
  QObject::connect(&m_idleCheck, &QTimer::timeout, [this] { endWhenIdle(); });
}

void SignalStop::onSignal(int signal) {
  if (m_stopping) return;
  m_stopping = true;
  m_services.stopAsking();
  const std::string notice = stopNotice(signal, m_controller.OnStopSignal(signal));
  if (!notice.empty()) m_services.tell(notice);
  endWhenIdle();
  if (!m_ended) m_idleCheck.start();
}

void SignalStop::endWhenIdle() {
  // A page working on the line keeps the frame frozen until its work, history line included,
  // is done.
  if (m_ended || m_controller.WizardHandle().Frozen() || m_flags.gProgramming || m_flags.gVerifying) return;
  m_idleCheck.stop();
  m_ended = true;
  m_services.end();
}
