/* swbox_lib: drives a relay switch box over TCP.
 *
 * Wire protocol (ours): the client sends one command per line, ended by "\n"; the box
 * answers every line with one line:
 *   "status,<relay>,<mode>,<position>,..."   for "status?" (three fields for each relay)
 *   "ok"                                     when a relay command was carried out
 *   "error <reason>"                         otherwise
 * The box listens on port 7150 unless the address names another ("10.0.0.9:7151").
 *
 * Both functions may be called from several threads at once; calls are taken one at a
 * time. Every network step is bounded by a time-out of a few seconds.
 */
#ifndef KESTAVO_TOOLS_SWBOX_LIB_H_
#define KESTAVO_TOOLS_SWBOX_LIB_H_

#ifdef __cplusplus
extern "C" {
#endif

/* The size the reply buffer of sendToSwBox must have, terminating zero included. */
#define SWBOX_REPLY_CAPACITY 256
#define SWBOX_DEFAULT_PORT 7150

/* Connects to the box at `address` ("host" or "host:port") and asks for its status.
 * 0 when the box answered; non-zero otherwise. Later commands go to this box. */
int switchBox_init(const char* address);

/* Sends `command` to the box and copies its answer line (without the line end) into
 * `reply`, which holds SWBOX_REPLY_CAPACITY bytes. 0 when the box answered anything but
 * "error ..."; non-zero when it refused or could not be reached. A connection that broke
 * is made again once. */
int sendToSwBox(const char* command, char* reply);

#ifdef __cplusplus
}
#endif

#endif /* KESTAVO_TOOLS_SWBOX_LIB_H_ */
