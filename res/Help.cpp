/*
 * Holds the help page as one HTML string, kHelpHtml. The first raw literal is common to every
 * build; the #ifdef on _WIN32 picks the second, which covers choosing a port, where the profile
 * file lives and what to do when a port does not open on that system. Adjacent string literals
 * join at compile time, so the result is a single constant, and the lone semicolon after #endif
 * ends its initializer.
 */
#include "Help.h"

// Being HTML, the text needs &amp; for an ampersand, as in the Win32 part's port heading; raw
// literals keep quotes and backslashes as written, but no line may contain the closing )html"
// sequence. The page states facts about the program: the 300 ms poll and its four-step cycle, the
// file endings bin and cod, the [DATA] key kovra_port with 0 to 3, and the profile's location.
// Each is to be changed here whenever the program's behaviour changes.
const char* const kHelpHtml = R"html(
<h2>QK6120 Manager</h2>
<p>kovra watches a QK6120 on a serial line and prepares its firmware images.</p>

<h3>What the window shows</h3>
<ul>
<li>The <b>title</b> shows the computer's clock while the program talks to the device.</li>
<li><b>Контроль</b>: the four readings <b>T1</b> to <b>T4</b>, each with its status flag (the
check box beside it), the battery charge (<b>Заряд батареи</b>) as a bar and as a voltage.</li>
<li><b>Версия:</b> the version text the device reports.</li>
<li>The list at the bottom picks the serial port, <b>Com1</b> to <b>Com4</b>.</li>
</ul>
<p>Every 300 ms the program asks the device one question in turn (readings, flags, battery,
version), so each value is renewed about every 1.2 s. A value the device does not answer keeps
what it showed before.</p>

<h3>Firmware images</h3>
<p><b>Открыть</b> asks for an Intel HEX file (<tt>.hex</tt>) and writes two files beside it: the
flat image (the same name ending in <tt>bin</tt>) and the scrambled firmware image the device takes
(ending in <tt>cod</tt>). Existing files of those names are replaced.</p>

<h3>Writing firmware into the device</h3>
<p>Start the program with <tt>kovra --service</tt>: the window then shows <b>Тест</b> (the echo
test of the link), <b>Запись</b> and <b>Выход</b>. <b>Запись</b> asks for a COD image (as
<b>Открыть</b> makes it) and writes it into the device on the chosen port, block by block, with a
progress window. It ends with "Запись успешно завершена" or names the block that failed.</p>
<p>The companion program <tt>kovractl</tt> does the same without a window, from a script or a
production line, also on several ports at once: <tt>kovractl write fw.cod --port Com2</tt>
(<tt>kovractl --help</tt> lists its commands).</p>
)html"
#ifdef _WIN32
                              R"html(
<h3>Choosing the port</h3>
<p><b>Com1</b> to <b>Com4</b> are the computer's own ports COM1 to COM4. A USB serial adapter gets a
port number of its own: the Device Manager shows it under "Ports (COM &amp; LPT)", and the port's
properties (Port Settings, Advanced) let you give it one of COM1 to COM4.</p>
<p>The port chosen in the list is remembered in the section <tt>[DATA]</tt>, key
<tt>kovra_port</tt> (0 for Com1 ... 3 for Com4).</p>

<h3>Where the profile lives</h3>
<p>The profile is the file <tt>kovra.INI</tt> in <tt>%APPDATA%</tt>, the folder of your own
application data. Edit it while the program is closed: the program stores the chosen port when its
window closes. A value is the text after <tt>=</tt> as written; comment lines (<tt>;</tt> or
<tt>#</tt>) and lines the program does not know are kept.</p>

<h3>When a port does not open</h3>
<p>"Порт занят, либо не существует!" means the port could not be opened: the computer has no port
of that number, or another program (a terminal program, a second kovra) holds it. Close that
program, or pick the port the Device Manager shows for your adapter.</p>
)html"
#else
                              R"html(
<h3>Pointing Com1 to Com4 at a device</h3>
<p>On this system <b>ComN</b> opens <tt>/dev/ttyS{N-1}</tt> (Com1 is <tt>/dev/ttyS0</tt>), unless the
profile names another device for it in its <tt>[PORTS]</tt> section, for instance a USB adapter:</p>
<pre>[PORTS]
Com2=/dev/ttyUSB0
Com3=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0</pre>
<p>The port chosen in the list is remembered in the section <tt>[DATA]</tt>, key
<tt>kovra_port</tt> (0 for Com1 ... 3 for Com4).</p>

<h3>Where the profile lives</h3>
<p>The profile is the file <tt>kovra.INI</tt> in <tt>$XDG_CONFIG_HOME</tt>, which is
<tt>~/.config</tt> when the variable is not set. Edit it while the program is closed: the program
stores the chosen port when its window closes. A value is the text after <tt>=</tt> as written;
comment lines (<tt>;</tt> or <tt>#</tt>) and lines the program does not know are kept.</p>

<h3>Permission to open serial ports</h3>
<p>"Порт занят, либо не существует!" means the port could not be opened: it does not exist, another
program holds it, or you may not open it. On Debian, serial devices belong to the group
<tt>dialout</tt>; add yourself to it and log in again:</p>
<pre>sudo adduser $USER dialout</pre>
)html"
#endif
    ;
