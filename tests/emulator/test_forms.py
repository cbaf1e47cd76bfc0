import re


def test_every_form_set_of_the_machine_is_parsed_and_its_conditions_evaluate(machine):
    with machine("form_census") as vm:
        census = vm.await_log(r"forms census listed=(\d+) classed=(\d+) formsets=(\d+) pages=(\d+) controls=(\d+) "
                              r"variables=(\d+) conditions=(\d+) hidden=(\d+)")
        log = vm.log()

    listed, classed, formsets, pages, controls, variables, conditions, hidden = map(int, census.groups())
    assert "forms database EFI_SUCCESS" in log and "forms parse EFI_SUCCESS" in log
    sets = re.findall(r"forms set (\S+) class=(\d+) subclass=(\d+) pages=(\d+)", log)
    # The board's own form set, from the setup database, and the stock firmware's platform-setup form sets.
    assert any(guid.upper() == "7B59104A-C00D-4158-87FF-F04D6396A915" for guid, *_ in sets)
    # Every form set that the class filter lets through is parsed into pages.
    assert classed == formsets == len(sets) >= 10
    assert listed > formsets
    assert all(int(count) > 0 for *_, count in sets)
    assert pages > formsets and controls > pages and variables > 58 and conditions > hidden > 0
