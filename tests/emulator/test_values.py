
def test_a_store_byte_written_through_routing_is_there_after_a_reboot(machine):
    with machine("values_check") as vm:
        first = vm.await_log(r"values setup was=(\d+) now=(\d+) browsers=(\d+) outside=(.+)")
        variables = vm.variables()
    was, now = int(first[1]), int(first[2])
    assert now == was + 1
    # Only the engine's Form Browser is left, and it serves drivers only from their callbacks.
    assert (first[3], first[4].strip()) == ("1", "EFI_UNSUPPORTED")
    assert len(variables["Setup"]) == 2676 and variables["Setup"][2016] == now
    assert variables["StdDefaults"].startswith(b"NVAR") and variables["MfgDefaults"].startswith(b"NVAR")

    with machine("values_check") as vm:
        second = vm.await_log(r"values setup was=(\d+) now=(\d+)")
    assert int(second[1]) == now
