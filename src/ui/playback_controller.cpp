/*
 * Links the sequential playback with the event table and the window, standing on both sides of it.
 * The form's clicks and timer ticks go down to playback_, which was given this object as its host
 * and calls back to read rows, move the selection and change the mode. Those calls end either in
 * the log's table and the table panel or in the functions held in p_, so the activity state stays
 * with the form.
 */
#include "ui/playback_controller.h"

#include "eventlog/event_log.h"
#include "platform/qt_event_player.h"
#include "platform/qt_play_timer.h"
#include "ui/event_table_panel.h"

namespace sky {

// p_ is filled first, because the other members are chosen from it. A player or timer is created
// only where none was given, and playback_ gets references, so both must exist before it and
// outlive it.
PlaybackController::PlaybackController(Parts parts)
    : p_(std::move(parts)),
      ownPlayer_(p_.player ? nullptr : std::make_unique<QtEventPlayer>()),
      ownTimer_(p_.timer ? nullptr : std::make_unique<QtPlayTimer>(p_.timerTick)),
      playback_(*this, p_.timer ? *p_.timer : *ownTimer_, p_.player ? *p_.player : *ownPlayer_) {}

PlaybackController::~PlaybackController() = default;

void PlaybackController::PlayButtonClicked(bool down) { playback_.PlayButtonClicked(down); }

void PlaybackController::Start() { playback_.Start(); }

void PlaybackController::Stop() { playback_.Stop(); }

void PlaybackController::TimerTick() { playback_.TimerTick(); }

void PlaybackController::PlaySingle() { playback_.PlaySingle(); }

int PlaybackController::EventCount() const { return p_.log.Table().EventCount(); }

int PlaybackController::CurrentRow() const { return p_.log.Table().CurrentRow(); }

void PlaybackController::SelectRow(int row) { p_.log.Table().SetCurrentRow(row); }

std::optional<std::filesystem::path> PlaybackController::AudioPathOfRow(int row) const {
  return p_.log.AudioPathOfRow(row);
}

void PlaybackController::SetTableInputEnabled(bool enabled) { p_.table.SetInputEnabled(enabled); }

void PlaybackController::ShowMode(std::string_view text) {
  // The view may lack a closing zero byte, so its length is passed too.
  p_.showMode(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void PlaybackController::SetPlaying(bool playing) { p_.setPlaying(playing); }

bool PlaybackController::Recording() const { return p_.recording(); }

void PlaybackController::StopRecording() { p_.stopRecording(); }

void PlaybackController::EnableTableCommands() { p_.log.Table().EnableTableCommands(); }

void PlaybackController::DisableTableCommands() { p_.log.Table().DisableTableCommands(); }

void PlaybackController::ReleasePlayButton() { p_.releasePlayButton(); }

}  // namespace sky
