program hashtable;
{ 40,000 keys put into an open-addressing table of 65,536 slots, then
  looked up with as many misses. }
var
  keys, vals: array[0..65535] of int;
  used: array[0..65535] of bool;
  k, h, found, missing, key: int;
  sum: lint;
begin
  for k := 0 to 65535 do used[k] := false;
  for k := 1 to 40000 do begin
    key := (k * 7919) mod 1000003;
    h := (key * 31) mod 65536;
    while used[h] and (keys[h] <> key) do h := (h + 1) mod 65536;
    used[h] := true; keys[h] := key; vals[h] := k
  end;
  found := 0; missing := 0; sum := 0;
  for k := 1 to 80000 do begin
    key := (k * 7919) mod 1000003;
    h := (key * 31) mod 65536;
    while used[h] and (keys[h] <> key) do h := (h + 1) mod 65536;
    if used[h] then begin found := found + 1; sum := sum + vals[h] end
    else missing := missing + 1
  end;
  writeln(sum * 1000 + found + missing)
end.
