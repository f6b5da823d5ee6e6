#!/usr/bin/env python3
"""A scripted MCP server for tests: records the exact lines it is sent and answers as
its mode says, so that the client's framing and its failure paths can be checked.

Usage: recording_mcp_server.py MODE RECORD_FILE
  reply   answer each request line with its id and method, and write a note on stderr
  stderr  print only to standard error
  silent  read everything, print nothing
  hang    answer, then keep running after the input has ended
  big     answer with one very long line
  env     print the value of the variable MCP_TEST_VALUE
  invalid print bytes that are not UTF-8
"""
import json
import os
import sys
import time

mode, record = sys.argv[1], sys.argv[2]
data = sys.stdin.buffer.read()
with open(record, "wb") as out:
    out.write(data)

if mode == "reply":
    sys.stderr.write("server note on stderr\n")
    sys.stderr.flush()
    for line in data.decode("utf-8").splitlines():
        request = json.loads(line)
        reply = {"jsonrpc": "2.0", "id": request["id"], "result": {"method": request["method"]}}
        sys.stdout.write(json.dumps(reply) + "\n")
elif mode == "stderr":
    sys.stderr.write("fatal: no configuration\n")
elif mode == "silent":
    pass
elif mode == "hang":
    sys.stdout.write('{"jsonrpc":"2.0","id":1,"result":{}}\n')
    sys.stdout.flush()
    while True:
        time.sleep(1)
elif mode == "big":
    sys.stdout.write("\u00e9" * 20000)
elif mode == "env":
    sys.stdout.write(os.environ.get("MCP_TEST_VALUE", "<unset>"))
elif mode == "invalid":
    sys.stdout.buffer.write(b"\xff\xfe not utf-8 \xc3")
