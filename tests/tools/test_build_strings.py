import pytest
from build_strings import LANGUAGES, CatalogError, merge_topics, read_topic


def write_topic(folder, french):
    for language in LANGUAGES:
        text = french if language == "fr-FR" else "%d of %s"
        (folder / f"{language}.po").write_text(f'msgctxt "kCount=7"\nmsgid "%d of %s"\nmsgstr "{text}"\n')
    return folder


@pytest.mark.parametrize("french, complaint", [("", "not translated"), ("%s sur %d", "directives"), ("%d", "directives")])
def test_a_bad_translation_fails_the_build(tmp_path, french, complaint):
    with pytest.raises(CatalogError, match=complaint):
        read_topic(write_topic(tmp_path, french))


def test_two_topics_cannot_share_an_id(tmp_path):
    topic = read_topic(write_topic(tmp_path, "%d sur %s"))
    with pytest.raises(CatalogError, match="collides"):
        merge_topics({"one": topic, "other": {("kOther", 7): {}}})
