#pragma once

namespace vesk {

// For a run nobody watches (the batch run): Qt's own debug, information and
// warning messages (a runtime folder with loose permissions, a platform
// plugin's complaint) are dropped, so that standard error carries the run's
// own report alone and a scheduler has nothing to mail after a success. A
// fatal message still reaches standard error. Call before the application
// object is made, since making it may already warn.
void dropToolkitMessages();

}  // namespace vesk
