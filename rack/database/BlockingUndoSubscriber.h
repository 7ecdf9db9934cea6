#pragma once
// The undo subscriber of the databases and containers: it submits each command inside the audio change its kind
// needs, and mends a history that no longer matches the data instead of letting the error travel on.

#include "rack/database/Database.h"
#include "rack/undo/UndoBuffer.h"

namespace MV::TAV::DB {

class BlockingUndoSubscriber : public PM::UndoSubscriber {
public:
    [[nodiscard]] virtual Database* GetSubscriberDatabase() const = 0;
    PM::UndoBuffer* GetUndoBuffer() override;

    // Executes the command, recorded into the open group when the buffer and this subscriber record. False when
    // the history no longer matched the data: the history is then reset and the edit is lost, nothing else.
    bool PerformCommand(std::unique_ptr<PM::UndoCommand> command, AudioChange kind);
};

} // namespace MV::TAV::DB
