// The platform's log. Components on this stand-in log nothing: the calls
// compile and do nothing, so no error path makes a system call.
#pragma once

typedef struct os_log_s* os_log_t;

#define OS_LOG_DEFAULT (static_cast<os_log_t>(nullptr))
#define os_log_error(log, ...) static_cast<void>(log)
