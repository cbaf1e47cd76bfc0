"""Where the reference board's setup puts things on the 1024 x 768 display: the form ids that setup logs as it shows a
form, the points that the tablet clicks, and the codes of the events that the demo pages' controls log; and the way
in from POST."""

# The board's forms, by the ids of its form set; a tab's form is the top of every form opened under it.
MAIN_FORM = 10003
ADVANCED_FORM = 10005
MONITOR_FORM = 10006
BOOT_FORM = 10008
TOOLS_FORM = 10009
EXIT_FORM = 10010
SECURITY_FORM = 10107  # under Main
DRIVE_SECURITY_FORM = 10109  # a drive's row of the Security form
DRIVER_HEALTH_FORM = 10111  # under Advanced
# A driver's own form set numbers its forms from 1.
FIRST_DRIVER_FORM = 1

# The middle of a tab's label in the tab bar.
MAIN_TAB = (175, 95)
ADVANCED_TAB = (351, 95)
BOOT_TAB = (527, 95)
EXIT_TAB = (703, 95)

# The Main form's row that opens the Security form.
SECURITY_ROW = (200, 531)

# The middle of the front panel's Boot Order panel, the fourth of five, 156 x 200 and 16 apart from (90, 279).
BOOT_ORDER_PANEL = (684, 379)

# The codes of the events that a control reports, as a demo page logs them: "control 6 event 9 1" is control 6
# activated with the value 1.
ACTIVATED = 9
TICK = 23  # a picker's, with the value EDITOR_OPENED or EDITOR_CLOSED
EDITOR_OPENED, EDITOR_CLOSED = 3001, 3002


def reported(control, event, value=None):
    """The log line of a demo page's `control` reporting `event`, with `value` (a pattern) when given, as a pattern."""
    return rf"control {control} event {event}" + (rf" {value}\b" if value is not None else r"\b")


def form_shown(form=None, top=None):
    """The log line of setup showing `form` under the tab of `top` (the form itself when None), as a pattern; with no
    `form`, any form, whose id is the match's first group."""
    shown = r"(\d+)" if form is None else str(form)
    return rf"setup form {shown} of {top if top is not None else form}\b"


def open_front_panel(vm):
    """Leaves setup's pages for the front panel through the Tools tab's "Front Panel" row and its "Exit" question;
    nothing that was changed is kept."""
    vm.open_tab(TOOLS_FORM)
    vm.focus_row(r"^Front Panel$", start="home", step="down")
    vm.key("ret")
    vm.press_until_logged("ret", r"front panel shown")
    vm.settle()


def enter_setup(vm):
    """Del at POST, then waits until the setup's first page stands drawn."""
    vm.await_stage("post")
    vm.key("delete")
    vm.await_stage("setup")
    vm.await_log(r"setup shown")
    vm.settle()
