#pragma once

// The firmware loader's side of the link (boot loader at address 253). The link calls these;
// the loader overrides them. The defaults do nothing, so the link runs without a loader.
class LoaderHooks {
public:
    virtual ~LoaderHooks() = default;

    // The loader mode is on: connect requests go to the boot loader.
    virtual bool loaderMode() const { return false; }
    // A header or record time-out has already been retried once.
    virtual bool loaderRetry() const { return false; }
    // Stage the boot loader's connect request (command 129).
    virtual void LoaderConnect() {}
    // A valid reply from the boot loader is in the link's reply buffer.
    virtual void onReply() {}
    // First time-out of a header or record.
    virtual void OnBootTimeout() {}
    // A record timed out again: go back to the start of the record and send it again.
    virtual void resendRecord() {}
    // The port was lost while loading.
    virtual void LeaveLoader() {}
    // The watchdog expired in loader mode: show the loader as not connected when it was, and
    // stage LoaderConnect().
    virtual void onWatchdog() {}
    // The watchdog cut a transfer to the boot loader: close the firmware file if it is open
    // and set the progress to 0.
    virtual void abortTransfer() {}
};
