#include "ui/ui_sync_call.h"

#include <QMetaObject>

namespace sky {

UiSyncCall::UiSyncCall(QObject* parent) : QObject(parent) {
  // Worker threads: each posted call wakes the event loop, which serves whatever is waiting.
  calls_ = std::make_unique<QueuedSyncCall>([this] {
    QMetaObject::invokeMethod(
        this, [this] { calls_->ServePending(); }, Qt::QueuedConnection);
  });
}

}  // namespace sky
