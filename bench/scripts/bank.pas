program bank;
{ 500 accounts as records; 300,000 transactions of four kinds. }
type Account = record balance: lint; ops: int; frozen: bool; end;
var
  acc: array[0..499] of Account;
  k, a, b, kind: int;
  seed, total: lint;
begin
  for k := 0 to 499 do begin acc[k].balance := 1000; acc[k].ops := 0; acc[k].frozen := false end;
  seed := 12345;
  for k := 1 to 300000 do begin
    seed := (seed * 1103515245 + 12345) mod 2147483648;
    a := seed mod 500; b := (seed div 500) mod 500; kind := (seed div 250000) mod 4;
    case kind of
      0: acc[a].balance := acc[a].balance + 10;
      1: if acc[a].balance >= 25 then begin acc[a].balance := acc[a].balance - 25; acc[b].balance := acc[b].balance + 25 end;
      2: acc[a].frozen := not acc[a].frozen;
      3: if not acc[a].frozen then acc[a].balance := acc[a].balance - 1
    end;
    acc[a].ops := acc[a].ops + 1
  end;
  total := 0;
  for k := 0 to 499 do begin
    total := total + acc[k].balance * (k mod 3 + 1) + acc[k].ops;
    if acc[k].frozen then total := total + 7
  end;
  writeln(total)
end.
