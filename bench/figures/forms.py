FIGURES = {"parse_10x": 12}


def measure(host):
    return {"parse_10x": host("ParseQuestions/10000")["time"] / host("ParseQuestions/1000")["time"]}
