from emulator import BUILD

FIGURES = {"image_mib": 2, "volume_mib": 6}
MIB = 1 << 20


def measure(host):
    return {"image_mib": (BUILD / "foyer.efi").stat().st_size / MIB, "volume_mib": (BUILD / "foyer.fv").stat().st_size / MIB}
