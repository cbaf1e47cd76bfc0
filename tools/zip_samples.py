"""Archives as Info-ZIP's zip writes them, for the update's unzip tests: zip_samples.py OUT

Each archive's first member is B1.CAP (or "-" when zip read it from standard input), 100,000 bytes that are partly
incompressible. unzip's own reading of that member goes beside each archive that unzip reads without a password, as
NAME.unzipped.
"""

import random
import subprocess
import sys
from pathlib import Path


def main(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    noise = random.Random(7)
    image = bytes(noise.getrandbits(8) for _ in range(70000)) + b"K90S" * 7500
    (out / "B1.CAP").write_bytes(image)
    (out / "README.TXT").write_text("notes\n" * 50)
    for archive in out.glob("*.zip"):
        archive.unlink()

    def zip_(*arguments):
        subprocess.run(["zip", "-q", "-X", *arguments], cwd=out, check=True)

    zip_("-0", "stored.zip", "B1.CAP")
    zip_("-1", "fastest.zip", "B1.CAP")
    zip_("-9", "best.zip", "B1.CAP")
    zip_("several.zip", "B1.CAP", "README.TXT")
    zip_("-fz", "zip64.zip", "B1.CAP")
    zip_("-P", "secret", "encrypted.zip", "B1.CAP")
    # From standard input into a file, zip goes back for the sizes; into a pipe it cannot, and a data descriptor
    # follows the data.
    with (out / "stdin.zip").open("wb") as file:
        subprocess.run(["zip", "-q", "-X", "-", "-"], input=image, stdout=file, check=True)
    piped = subprocess.run(["zip", "-q", "-X", "-", "-"], input=image, stdout=subprocess.PIPE, check=True)
    (out / "stdin_pipe.zip").write_bytes(piped.stdout)

    for archive in out.glob("*.zip"):
        if archive.name == "encrypted.zip":
            continue
        member = "-" if archive.name.startswith("stdin") else "B1.CAP"
        made = subprocess.run(["unzip", "-p", archive.name, member], cwd=out, stdout=subprocess.PIPE, check=True)
        archive.with_suffix(".unzipped").write_bytes(made.stdout)


if __name__ == "__main__":
    main(*sys.argv[1:])
