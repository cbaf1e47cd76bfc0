import pytest
from emulator import BUILD, Machine


@pytest.fixture
def machine(tmp_path):
    """Makes machines that share one state folder: `with machine("name of a test image") as vm`."""

    def make(*images, **options):
        return Machine(tmp_path / "state", drivers=[BUILD / f"{name}.efi" for name in images], **options)

    return make
