#pragma once

// What the link asks of the exchange script engine: the link validates replies and decides
// time-outs, the engine decides what is sent next.
class ExchangeClient {
public:
    virtual ~ExchangeClient() = default;

    // A request was staged: the engine stops after its current action.
    virtual void raiseWaitFlag() = 0;
    // A valid reply from the ECU application arrived.
    virtual void RunScript() = 0;
    // A reply timed out: move back by that many cells and run, so the request is built again.
    virtual void stepBack(int cells) = 0;
    // Build the connect script and run it (it stages the connect request).
    virtual void startConnectScript() = 0;
    // Build the connect request again (the port search counts its attempts there).
    virtual void restageConnect() = 0;
    virtual void clearRequestedOperation() = 0;
};
