import re


def test_the_firmwares_own_forms_parse_and_their_conditions_evaluate(machine):
    with machine("conditions_check") as vm:
        counts = vm.await_log(r"conditions (.*)")[1]
        log = vm.log()

    parse = re.search(r"forms parse=(\S+) formsets=(\d+) pages=(\d+)", log)
    assert parse[1] == "EFI_SUCCESS"
    assert int(parse[2]) >= 5 and int(parse[3]) >= 20, "the stock firmware publishes a good dozen form sets"
    tally = {name: int(value) for name, value in re.findall(r"(\w+)=(\d+)", counts)}
    assert tally["controls"] > 200 and tally["conditioned"] > 100
    # What fails does so for want of a question or a value, never inside the evaluator.
    assert tally["other"] == 0, re.findall(r"condition failed .*", log)
    assert tally["missing"] + tally["unreadable"] < tally["conditioned"] / 4
    assert 0 < tally["shown"] < tally["controls"] and tally["suppressed"] > 0
